// TFoundFiles: the sorted accumulator of a listing. Order is the text order
// users expect (letters without regard to case); two paths are the same entry
// only when they are byte for byte equal, because on Linux "a.txt" and
// "A.txt" are two files and dropping one would leave it unprocessed.
#pragma once

#include <string>
#include <vector>

namespace vaultine::app {

// Case-insensitive order of texts (UTF-8), ties broken by the bytes.
int compareText(const std::string& a, const std::string& b);

class TFoundFiles {
 public:
  // Adds a path in order; a path already present adds nothing.
  void Add(const std::string& path);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& Strings() const { return items_; }

 private:
  std::vector<std::string> items_;
};

}  // namespace vaultine::app
