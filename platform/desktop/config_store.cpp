#include "platform/desktop/config_store.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace desktop {

std::optional<std::string> storeFilePath(const char* xdg, const char* home) {
    std::string base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return std::nullopt;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/lorvane/store.txt";
}

bool makeFolders(const std::string& dir, std::string* error) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = dir + " is not a folder";
        return false;
    }
    return true;
}

std::unique_ptr<lv::FileStore> openStore(const std::string& path, std::string* note) {
    note->clear();
    auto store = std::make_unique<lv::FileStore>(path);
    bool malformed = false;
    std::string err = store->load(&malformed);
    if (err.empty()) return store;
    if (!malformed) {
        *note = err + ": settings are kept for this run only";
        return nullptr;
    }
    const std::string aside = path + ".bad";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        *note = err + ", and it cannot be set aside (" + ec.message() + "): settings are kept for this run only";
        return nullptr;
    }
    *note = err + ": it is kept as " + aside + " and the settings start empty in a new file";
    return store;
}

} // namespace desktop
