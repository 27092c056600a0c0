// Where the desktop keeps its key-value store: $XDG_CONFIG_HOME/lorvane/store.txt when that
// variable holds an absolute path, otherwise $HOME/.config/lorvane/store.txt. The folder is made
// (mode 0700) when missing. The store itself is lv::FileStore (atomic rewrites).
#pragma once

#include <optional>
#include <string>

namespace desktop {

// The store file for the given environment values (either may be null); nullopt when neither
// gives an absolute folder.
std::optional<std::string> storeFilePath(const char* xdgConfigHome, const char* home);

// Makes every missing folder of `dir`; false with the reason when that fails.
bool makeFolders(const std::string& dir, std::string* error);

} // namespace desktop
