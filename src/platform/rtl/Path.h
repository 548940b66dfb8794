// Joining a folder and a name into a path, the one way every file place in the program is made.
#pragma once

#include <string>
#include <string_view>

// The folder and the name with one slash between them, whether or not the folder ends in one:
// "/a" and "/a/" with "b" both give "/a/b"; an empty name gives the folder ending in "/"; an
// empty folder stands for the root ("/b"), as a folder read from an empty setting would.
inline std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}
