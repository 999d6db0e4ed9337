// A small JSON reader for reading back what the layer writes: strict
// enough that a missing comma, a bad escape or a raw control byte fails.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace json {

struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // String: each \u00XX as the byte XX (all the layer writes)
    std::vector<Value> items;
    std::map<std::string, Value> fields;

    const Value& operator[](const std::string& key) const
    {
        static const Value none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    const Value& operator[](size_t i) const
    {
        static const Value none;
        return i < items.size() ? items[i] : none;
    }
    bool has(const std::string& key) const { return fields.count(key) != 0; }
    long long integer() const { return (long long)number; }
};

class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    // False for anything that is not exactly one JSON value (blanks around it allowed).
    bool read(Value& out)
    {
        at_ = 0;
        if (!value(out, 0)) return false;
        blanks();
        return at_ == s_.size();
    }

private:
    void blanks()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) ++at_;
    }
    bool word(const char* w)
    {
        const std::string t = w;
        if (s_.compare(at_, t.size(), t) != 0) return false;
        at_ += t.size();
        return true;
    }
    bool string(std::string& out)
    {
        if (at_ >= s_.size() || s_[at_] != '"') return false;
        ++at_;
        out.clear();
        while (at_ < s_.size()) {
            const unsigned char c = (unsigned char)s_[at_++];
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (at_ + 4 > s_.size()) return false;
                unsigned v = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = s_[at_++];
                    v <<= 4;
                    if (h >= '0' && h <= '9') v |= unsigned(h - '0');
                    else if (h >= 'a' && h <= 'f') v |= unsigned(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F') v |= unsigned(h - 'A' + 10);
                    else return false;
                }
                if (v > 0xFF) return false;  // the layer writes Latin-1 only
                out += char(v);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool value(Value& out, int depth)
    {
        if (depth > 64) return false;
        blanks();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') {
            out.kind = Value::Object;
            ++at_;
            blanks();
            if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
            for (;;) {
                blanks();
                std::string key;
                if (!string(key)) return false;
                blanks();
                if (at_ >= s_.size() || s_[at_++] != ':') return false;
                Value v;
                if (!value(v, depth + 1)) return false;
                if (out.fields.count(key)) return false;  // a key twice is a writer's fault
                out.fields[key] = std::move(v);
                blanks();
                if (at_ >= s_.size()) return false;
                if (s_[at_] == ',') { ++at_; continue; }
                if (s_[at_] == '}') return ++at_, true;
                return false;
            }
        }
        if (c == '[') {
            out.kind = Value::Array;
            ++at_;
            blanks();
            if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
            for (;;) {
                Value v;
                if (!value(v, depth + 1)) return false;
                out.items.push_back(std::move(v));
                blanks();
                if (at_ >= s_.size()) return false;
                if (s_[at_] == ',') { ++at_; continue; }
                if (s_[at_] == ']') return ++at_, true;
                return false;
            }
        }
        if (c == '"') {
            out.kind = Value::String;
            return string(out.text);
        }
        if (word("true")) return out.kind = Value::Bool, out.boolean = true, true;
        if (word("false")) return out.kind = Value::Bool, out.boolean = false, true;
        if (word("null")) return out.kind = Value::Null, true;
        const size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        if (at_ >= s_.size() || s_[at_] < '0' || s_[at_] > '9') return false;
        while (at_ < s_.size() && ((s_[at_] >= '0' && s_[at_] <= '9') || s_[at_] == '.' || s_[at_] == 'e' ||
                                   s_[at_] == 'E' || s_[at_] == '+' || s_[at_] == '-'))
            ++at_;
        out.kind = Value::Number;
        out.number = std::stod(s_.substr(start, at_ - start));
        return true;
    }

    const std::string& s_;
    size_t at_ = 0;
};

inline bool parse(const std::string& text, Value& out) { return Reader(text).read(out); }

}  // namespace json
