#include "kelvara_child.h"
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <map>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

std::string ReadBytes(const std::string& path, bool* exists = nullptr)
{
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (exists)
        *exists = file != nullptr;
    if (!file)
        return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

}  // namespace

KelvaraFolder::KelvaraFolder()
{
    char name[] = "/tmp/kelvara_e2e_XXXXXX";
    path_ = mkdtemp(name);
}

KelvaraFolder::~KelvaraFolder()
{
    nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

KelvaraRun KelvaraFolder::Run(const char* tail,
                              const std::vector<std::pair<std::string, std::string>>& env)
{
    std::string shots = path_ + "/shots" + std::to_string(++runs_);
    mkdir(shots.c_str(), 0700);
    std::map<std::string, std::string> vars = {
        {"W32_PRESENTER", "headless"},
        {"W32_DISPLAY", "1024x768x32@75"},
        {"W32_CONFIG_DIR", path_ + "/config"},
        {"W32_SNAPSHOT_DIR", shots},
        {"HOME", path_},
        {"PATH", "/usr/bin:/bin"},
    };
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = getenv(name))
            vars[name] = value;
    for (const auto& [name, value] : env)
        vars[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : vars)
        if (!value.empty())
            envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = KELVARA_PATH;
    std::string tailText = tail ? tail : "";
    std::vector<char*> argv = {program.data()};
    if (tail)
        argv.push_back(tailText.data());
    argv.push_back(nullptr);
    std::string errPath = path_ + "/stderr" + std::to_string(runs_) + ".txt";

    KelvaraRun run;
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0 || chdir(path_.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(err, 1);
        dup2(err, 2);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    // A limit that only a hung program reaches, not a measure of speed.
    for (int waited = 0; waited < 60000; waited += 5) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        struct timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    run.exited = ended && WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.stderrText = ReadBytes(errPath);
    run.logBytes = ReadBytes(path_ + "/VideoLog.txt", &run.logExists);

    // Programs the batch starts inherit the snapshot folder and number their
    // pictures from 1 again: the order of writing, not the name, tells which
    // tree came last.
    std::vector<std::pair<std::pair<long long, std::string>, std::string>> found;
    if (DIR* dir = opendir(shots.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            struct stat info;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0 &&
                stat((shots + "/" + name).c_str(), &info) == 0)
                found.push_back({{(long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec, name}, name});
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& f : found)
        names.push_back(f.second);
    for (const std::string& name : names) {
        JsonValue tree;
        std::string error;
        if (!ParseJson(ReadBytes(shots + "/" + name), &tree, &error)) {
            run.stderrText += "\n(test) " + name + " is not JSON: " + error;
            continue;
        }
        run.trees.push_back(std::move(tree));
        run.treeNames.push_back(name);
    }
    return run;
}

static const JsonValue* Find(const JsonValue& window, const std::string& key,
                             const std::string& text, int id, bool byId)
{
    if (window.kind != JsonValue::Kind::Object)
        return nullptr;
    if (byId ? window["id"].Int() == id && window.Has("id")
             : window[key].kind == JsonValue::Kind::String && window[key].text == text)
        return &window;
    for (const JsonValue& child : window["children"].items)
        if (const JsonValue* found = Find(child, key, text, id, byId))
            return found;
    return nullptr;
}

const JsonValue* FindWindow(const JsonValue& tree, const std::string& key, const std::string& text)
{
    for (const JsonValue& top : tree["windows"].items)
        if (const JsonValue* found = Find(top, key, text, 0, false))
            return found;
    return nullptr;
}

const JsonValue* FindInside(const JsonValue& window, const std::string& key, const std::string& text)
{
    return Find(window, key, text, 0, false);
}

const JsonValue* FindControl(const JsonValue& window, int id)
{
    for (const JsonValue& child : window["children"].items)
        if (const JsonValue* found = Find(child, "", "", id, true))
            return found;
    return nullptr;
}

std::vector<const JsonValue*> FindControls(const JsonValue& window, int id)
{
    std::vector<const JsonValue*> found;
    for (const JsonValue& child : window["children"].items)
        if (child["id"].Int() == id)
            found.push_back(&child);
    return found;
}

std::vector<std::string> ListItems(const JsonValue& listBox)
{
    std::vector<std::string> items;
    for (const JsonValue& item : listBox["items"].items)
        items.push_back(item.text);
    return items;
}
