// Where the desktop keeps its key-value store: $XDG_CONFIG_HOME/lorvane/store.txt when that
// variable holds an absolute path, otherwise $HOME/.config/lorvane/store.txt. The folder is made
// (mode 0700) when missing. The store itself is lv::FileStore (atomic rewrites).
#pragma once

#include "driver/file_store.hpp"

#include <memory>
#include <optional>
#include <string>

namespace desktop {

// The store file for the given environment values (either may be null); nullopt when neither
// gives an absolute folder.
std::optional<std::string> storeFilePath(const char* xdgConfigHome, const char* home);

// Makes every missing folder of `dir`; false with the reason when that fails.
bool makeFolders(const std::string& dir, std::string* error);

// The store kept in `path`. A file whose content is not a store is renamed to `path` + ".bad"
// (replacing an older one) and the store starts empty; the next save writes a new file, so one
// damaged file never stops the saves that follow. Null when the file cannot be used at all (a
// folder, unreadable, or it cannot be set aside). `note` receives the sentence to log, or
// nothing when the file was read as it is.
std::unique_ptr<lv::FileStore> openStore(const std::string& path, std::string* note);

} // namespace desktop
