// TFoundFiles: the sorted accumulator of a listing. Order is the text order
// users expect (letters without regard to case); two paths are the same entry
// only when they are byte for byte equal, because on Linux "a.txt" and
// "A.txt" are two files and dropping one would leave it unprocessed.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/folder.h"

namespace vaultine::batch {

// The locale's order of texts (UTF-8) without regard to case ("Á" beside
// "a"), ties broken by the bytes; 0 only for equal bytes.
int compareText(const std::string& a, const std::string& b);

// A text's collation key: keys compare as bytes the way their texts
// compare by compareText before the tie break. Computing it costs about one
// collated comparison; comparing two keys costs next to nothing.
std::string collationKey(const std::string& text);

struct TextOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return compareText(a, b) < 0;
  }
};

class TFoundFiles {
 public:
  TFoundFiles() = default;
  // (It keeps an iterator into its own set.)
  TFoundFiles(const TFoundFiles&) = delete;
  TFoundFiles& operator=(const TFoundFiles&) = delete;
  TFoundFiles(TFoundFiles&&) = default;
  TFoundFiles& operator=(TFoundFiles&&) = default;

  // Adds a path in order, with the identity the listing saw for it (none:
  // unknown); a path already present only takes the new identity.
  void Add(const std::string& path, const platform::FileIdentity& identity = {});
  // The identity given with `path` (unknown when none or not present).
  // Paths asked in the list's order are found without collating them.
  platform::FileIdentity IdentityOf(const std::string& path);
  void Clear() {
    items_.clear();
    added_ = 0;
    nextAskedValid_ = false;
  }
  int Count() const { return static_cast<int>(items_.size()); }
  std::vector<std::string> Strings() const;
  // Makes `lines` equal to Strings(). `lines` is meant to be what the last
  // CopyTo made of it: the lines before the first path added since stay as
  // they are, the others are moved into place, and only the new paths are
  // copied (a long list copied anew each time would cost more than the
  // listing). A list of another size is made anew.
  void CopyTo(std::vector<std::string>& lines);

 private:
  // A path is kept with its collation key: a listing of many files then
  // collates each path once, not at every comparison of its insertion.
  struct Item {
    std::string key;
    std::string path;
    mutable platform::FileIdentity identity;  // no part of the order
  };
  struct ItemOrder {
    bool operator()(const Item& a, const Item& b) const {
      const int order = a.key.compare(b.key);
      return order != 0 ? order < 0 : a.path < b.path;
    }
  };
  using Items = std::set<Item, ItemOrder>;
  Items items_;
  std::size_t added_ = 0;               // since the last CopyTo or Clear
  Items::const_iterator firstAdded_{};  // the first of them in order
  // The item after the one IdentityOf last found, when there is one.
  Items::const_iterator nextAsked_{};
  bool nextAskedValid_ = false;
};

}  // namespace vaultine::batch
