// GetOpenFileNameA: a modal dialog drawn by the layer in the classic form.
// A file-name box holding the proposed name, the files of the current folder
// that match the filter, the folders to move through (".." for the parent),
// the filter's name, the current folder, OK and Cancel. Typing a folder or a
// pattern moves there or filters; confirming a file name fills the caller's
// buffer with its full path and makes its folder the current one. A name
// that is not there is refused only under OFN_FILEMUSTEXIST (a folder that is
// not there, also under OFN_PATHMUSTEXIST), as on Windows.
#include "comdlg32/open_file_dialog.h"

#include "user32/dialog_manager.h"
#include "user32/dialog_template.h"

#include <commdlg.h>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

namespace w32::comdlg {
namespace {

DWORD last_error = 0;
std::function<void(HWND)> shown_hook;

struct Filter {
    std::string name;
    std::vector<std::string> patterns;
};

struct Dialog {
    HWND window = nullptr;
    std::string folder;  // absolute, no trailing slash except the root
    Filter filter;
    std::string chosen;  // the full path once confirmed
    bool confirmed = false;
    bool read_only = false;
    std::string title;
    const char* default_ext = nullptr;
    DWORD flags = 0;
};

Dialog* current = nullptr;

HWND item(int id)
{
    return current ? GetDlgItem(current->window, id) : nullptr;
}

std::string text_of(HWND window)
{
    char buffer[1024];
    int n = GetWindowTextA(window, buffer, int(sizeof buffer));
    return std::string(buffer, size_t(std::max(0, n)));
}

bool is_folder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string current_folder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// A path made absolute against base, with "." and ".." worked out and
// backslashes read as separators, as Windows programs write them.
std::string absolute(const std::string& base, std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string whole = (!path.empty() && path[0] == '/') ? path : base + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t slash = whole.find('/', start);
        if (slash == std::string::npos)
            slash = whole.size();
        std::string part = whole.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string parent_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::vector<std::string> split_patterns(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t semi = text.find(';', start);
        if (semi == std::string::npos)
            semi = text.size();
        std::string p = text.substr(start, semi - start);
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty())
            out.push_back(p);
        start = semi + 1;
    }
    return out;
}

bool matches(const Filter& filter, const std::string& name)
{
    for (const std::string& pattern : filter.patterns) {
        // "*.*" is every file on Windows, also those without a dot.
        if (pattern == "*.*" || pattern == "*")
            return true;
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
    }
    return filter.patterns.empty();
}

bool has_wildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

// The filter pair the index names (1-based), from the double-NUL list.
Filter pick_filter(const OPENFILENAMEA& ofn)
{
    std::vector<Filter> filters;
    if (ofn.lpstrFilter) {
        const char* p = ofn.lpstrFilter;
        while (*p) {
            Filter f;
            f.name = p;
            p += std::strlen(p) + 1;
            f.patterns = split_patterns(p);
            p += std::strlen(p) + 1;
            filters.push_back(f);
        }
    }
    if (ofn.nFilterIndex == 0 && ofn.lpstrCustomFilter && *ofn.lpstrCustomFilter) {
        Filter f;
        f.name = ofn.lpstrCustomFilter;
        f.patterns = split_patterns(ofn.lpstrCustomFilter + std::strlen(ofn.lpstrCustomFilter) + 1);
        return f;
    }
    if (filters.empty())
        return Filter{"All files", {"*.*"}};
    size_t index = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters.size() ? ofn.nFilterIndex - 1 : 0;
    return filters[index];
}

bool less_nocase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void fill_lists()
{
    HWND files = item(open_file_ids::file_list), folders = item(open_file_ids::folder_list);
    SendMessageA(files, LB_RESETCONTENT, 0, 0);
    SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> file_names, folder_names;
    if (DIR* dir = opendir(current->folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // Hidden entries stay hidden, as a file manager shows a folder.
            if (name.empty() || name[0] == '.')
                continue;
            std::string path = current->folder == "/" ? "/" + name : current->folder + "/" + name;
            if (is_folder(path))
                folder_names.push_back(name);
            else if (matches(current->filter, name))
                file_names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(file_names.begin(), file_names.end(), less_nocase);
    std::sort(folder_names.begin(), folder_names.end(), less_nocase);
    for (const std::string& name : file_names)
        SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (current->folder != "/")
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    for (const std::string& name : folder_names)
        SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SetWindowTextA(item(open_file_ids::folder_path), current->folder.c_str());
}

void move_to(const std::string& folder)
{
    current->folder = folder;
    fill_lists();
}

void select_name()
{
    HWND edit = item(open_file_ids::file_name);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

void refuse(const std::string& typed, const char* why)
{
    std::string text = typed + "\n" + why;
    MessageBoxA(current->window, text.c_str(), current->title.c_str(), MB_OK | MB_ICONWARNING);
    if (current)
        select_name();
}

bool folder_chosen()
{
    return GetFocus() == item(open_file_ids::folder_list) &&
           SendMessageA(item(open_file_ids::folder_list), LB_GETCURSEL, 0, 0) >= 0;
}

void enter_selected_folder()
{
    HWND folders = item(open_file_ids::folder_list);
    int index = int(SendMessageA(folders, LB_GETCURSEL, 0, 0));
    if (index < 0)
        return;
    char name[1024];
    if (SendMessageA(folders, LB_GETTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof name))
        return;
    SendMessageA(folders, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(name));
    move_to(absolute(current->folder, name));
}

// OK, Enter or a double click on a file: what the name box holds decides.
// True when it names a file the caller takes (then chosen).
bool confirm()
{
    std::string typed = text_of(item(open_file_ids::file_name));
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    if (typed.empty())
        return false;
    std::string path = absolute(current->folder, typed);
    if (has_wildcard(typed)) {
        // A pattern filters the list; a folder before it moves there first.
        std::string folder = parent_of(path);
        std::string pattern = path.substr(path.rfind('/') + 1);
        if (!is_folder(folder) || has_wildcard(folder)) {
            refuse(typed, "Path not found.\nPlease verify the correct path was given.");
            return false;
        }
        current->filter.patterns = split_patterns(pattern);
        move_to(folder);
        SetWindowTextA(item(open_file_ids::file_name), pattern.c_str());
        select_name();
        return false;
    }
    if (is_folder(path)) {
        move_to(path);
        SetWindowTextA(item(open_file_ids::file_name), "");
        select_name();
        return false;
    }
    std::string name = path.substr(path.rfind('/') + 1);
    if (!is_file(path) && current->default_ext && *current->default_ext && name.find('.') == std::string::npos &&
        is_file(path + "." + current->default_ext))
        path += std::string(".") + current->default_ext;
    // A name that is not there is the caller's to judge unless it asked
    // for files that exist (or for folders that do).
    const bool file_must_exist = current->flags & OFN_FILEMUSTEXIST;
    const bool path_must_exist = file_must_exist || (current->flags & OFN_PATHMUSTEXIST);
    if (!is_folder(parent_of(path)) && path_must_exist) {
        refuse(typed, "Path not found.\nPlease verify the correct path was given.");
        return false;
    }
    if (!is_file(path) && file_must_exist) {
        refuse(typed, "File not found.\nPlease verify the correct file name was given.");
        return false;
    }
    current->chosen = path;
    return true;
}

void end(bool confirmed)
{
    current->confirmed = confirmed;
    current->read_only = item(open_file_ids::read_only) &&
                         SendMessageA(item(open_file_ids::read_only), BM_GETCHECK, 0, 0) == BST_CHECKED;
    EndDialog(current->window, confirmed ? IDOK : IDCANCEL);
}

void name_from_file_list(bool choose)
{
    HWND files = item(open_file_ids::file_list);
    int index = int(SendMessageA(files, LB_GETCURSEL, 0, 0));
    char name[1024];
    if (index < 0 || SendMessageA(files, LB_GETTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof name))
        return;
    SendMessageA(files, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(name));
    SetWindowTextA(item(open_file_ids::file_name), name);
    if (choose && confirm())
        end(true);
}

INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (!current)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        current->window = window;
        fill_lists();
        select_name();
        return FALSE;  // the focus is set
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDOK && code == BN_CLICKED) {
            // Enter or OK: with a folder picked in the folder list it opens, else the name decides.
            if (folder_chosen())
                enter_selected_folder();
            else if (confirm())
                end(true);
        } else if (id == IDCANCEL && code == BN_CLICKED) {
            end(false);
        } else if (id == open_file_ids::file_list && code == LBN_SELCHANGE) {
            name_from_file_list(false);
        } else if (id == open_file_ids::file_list && code == LBN_DBLCLK) {
            name_from_file_list(true);
        } else if (id == open_file_ids::folder_list && code == LBN_DBLCLK) {
            enter_selected_folder();
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The classic layout, in dialog units of the system font.
std::vector<uint8_t> dialog_template(const OPENFILENAMEA& ofn, const std::string& name)
{
    user::DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.title = current->title;
    dialog.cx = 266;
    dialog.cy = 134;
    constexpr WORD button = 0x80, edit = 0x81, label = 0x82, list = 0x83;
    using namespace open_file_ids;
    user::add_control(dialog, label, "File name:", SS_LEFT, 6, 6, 90, 9, static_file_name);
    user::add_control(dialog, edit, name, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 6, 16, 90, 12, file_name);
    user::add_control(dialog, list, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 6, 32, 90, 68, file_list);
    user::add_control(dialog, label, "Folders:", SS_LEFT, 104, 6, 100, 9, static_folders);
    user::add_control(dialog, label, "", SS_LEFTNOWORDWRAP, 104, 18, 100, 9, folder_path);
    user::add_control(dialog, list, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 104, 32, 100, 68, folder_list);
    user::add_control(dialog, label, "List files of type:", SS_LEFT, 6, 104, 90, 9, static_file_type);
    user::add_control(dialog, label, current->filter.name, SS_LEFTNOWORDWRAP | WS_BORDER, 6, 114, 198, 12, file_type);
    user::add_control(dialog, button, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 210, 6, 50, 14, IDOK);
    user::add_control(dialog, button, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 210, 24, 50, 14, IDCANCEL);
    if (!(ofn.Flags & OFN_HIDEREADONLY))
        user::add_control(dialog, button, "Read only", BS_AUTOCHECKBOX | WS_TABSTOP, 210, 68, 50, 12, read_only);
    return user::build_dialog_template(dialog);
}

// Runs the dialog on the layer's dialog manager until it is confirmed or
// cancelled; false when cancelled (or when it cannot be made).
bool run(const OPENFILENAMEA& ofn, const std::string& name)
{
    HWND owner = ofn.hwndOwner && IsWindow(ofn.hwndOwner) ? ofn.hwndOwner : nullptr;
    std::vector<uint8_t> bytes = dialog_template(ofn, name);
    HWND window = user::create_dialog(nullptr, bytes.data(), bytes.size(), owner, dialog_proc, 0, true);
    if (!window)
        return false;
    if (!(ofn.Flags & OFN_HIDEREADONLY))
        SendMessageA(GetDlgItem(window, open_file_ids::read_only), BM_SETCHECK,
                     (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED, 0);
    user::ModalRun modal;
    modal.shown = shown_hook;
    user::run_modal(window, owner, modal);
    return current->confirmed;
}

bool size_accepted(DWORD size)
{
    return size == 76 || size == OPENFILENAME_SIZE_VERSION_400A || size == sizeof(OPENFILENAMEA);
}

}  // namespace

void set_open_file_hook(std::function<void(HWND dialog)> hook)
{
    shown_hook = std::move(hook);
}

}  // namespace w32::comdlg

using namespace w32::comdlg;

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    last_error = 0;
    if (!ofn)
        return FALSE;
    if (!size_accepted(ofn->lStructSize)) {
        last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    Dialog dialog;
    Dialog* outer = current;
    current = &dialog;
    dialog.title = ofn->lpstrTitle ? ofn->lpstrTitle : "Open";
    dialog.default_ext = ofn->lpstrDefExt;
    dialog.flags = ofn->Flags;
    dialog.filter = pick_filter(*ofn);
    dialog.folder = current_folder();
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && is_folder(absolute(dialog.folder, ofn->lpstrInitialDir)))
        dialog.folder = absolute(dialog.folder, ofn->lpstrInitialDir);
    // The proposed name, read no further than the buffer goes.
    std::string name(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (name.find_first_of("/\\") != std::string::npos) {
        std::string path = absolute(dialog.folder, name);
        if (is_folder(parent_of(path))) {
            dialog.folder = parent_of(path);
            name = path.substr(path.rfind('/') + 1);
        }
    }
    if (has_wildcard(name))
        dialog.filter.patterns = split_patterns(name);
    bool confirmed = run(*ofn, name);
    if (!dialog.window)
        last_error = CDERR_DIALOGFAILURE;
    bool read_only = dialog.read_only;
    std::string chosen = dialog.chosen;
    current = outer;
    if (!confirmed)
        return FALSE;
    size_t needed = chosen.size() + 1;
    if (needed > ofn->nMaxFile) {
        // Too small: the size it needs goes in the buffer's first two bytes.
        if (ofn->nMaxFile >= 2) {
            WORD size = WORD(std::min<size_t>(needed, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &size, sizeof size);
        }
        last_error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, chosen.c_str(), needed);
    size_t slash = chosen.rfind('/');
    size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    ofn->nFileOffset = WORD(name_at);
    size_t dot = chosen.rfind('.');
    if (dot == std::string::npos || dot < name_at)
        ofn->nFileExtension = WORD(chosen.size());
    else if (dot + 1 == chosen.size())
        ofn->nFileExtension = 0;
    else
        ofn->nFileExtension = WORD(dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = chosen.substr(name_at);
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.c_str(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    if (!(ofn->Flags & OFN_HIDEREADONLY)) {
        if (read_only)
            ofn->Flags |= OFN_READONLY;
        else
            ofn->Flags &= ~DWORD(OFN_READONLY);
    }
    if (!(ofn->Flags & OFN_NOCHANGEDIR) && chdir(parent_of(chosen).c_str()) != 0)
        last_error = 0;  // the folder went away: the path is still the answer
    return TRUE;
}

DWORD CommDlgExtendedError(void)
{
    return last_error;
}
