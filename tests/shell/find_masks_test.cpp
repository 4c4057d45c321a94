// The listing mask and the exclusion mask, case by case.
#include "shell/find_masks.h"

#include <gtest/gtest.h>

#include <string>

namespace vaultine::shell {
namespace {

struct MaskCase {
  std::string subject;
  std::string mask;
  bool matches;
};

std::ostream& operator<<(std::ostream& out, const MaskCase& c) {
  return out << '"' << c.subject << "\" vs \"" << c.mask << '"';
}

class ListingMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ListingMask, Matches) {
  EXPECT_EQ(matchesListingMask(GetParam().subject, GetParam().mask), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingMask,
    ::testing::Values(
        // "*.*" takes every name, also one without a period.
        MaskCase{"NOTES", "*.*", true}, MaskCase{"a.b.c", "*.*", true}, MaskCase{".", "*", true},
        // A trailing ".*" also takes the bare name.
        MaskCase{"notes", "notes.*", true}, MaskCase{"notes.txt", "notes.*", true},
        MaskCase{"notesx", "notes.*", false}, MaskCase{"NOTES.TXT", "notes.*", true},
        // "*" runs over periods.
        MaskCase{"a.b.c", "*.c", true}, MaskCase{"a.b.c", "a*c", true}, MaskCase{"abx", "*x", true},
        MaskCase{"x.tmp", "*.TMP", true}, MaskCase{"x.tmpl", "*.tmp", false},
        // "?" is exactly one character.
        MaskCase{"abc.txt", "a?c.txt", true}, MaskCase{"ac.txt", "a?c.txt", false},
        MaskCase{"a.c", "a?c", true},
        // Nothing to list for an empty mask.
        MaskCase{"a", "", false}));

class ExclusionMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ExclusionMask, Matches) {
  EXPECT_EQ(matchesExclusionMask(GetParam().subject, GetParam().mask), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExclusionMask,
    ::testing::Values(
        // Letters compare without case.
        MaskCase{"/d/x.TMP", "*.tmp", true}, MaskCase{"/d/x.tmp", "*.TMP", true},
        // "*" never swallows a period.
        MaskCase{"/d/NOTES", "*.*", false}, MaskCase{"/d/NOTES", "*", true},
        MaskCase{"/d/abx", "*x", false}, MaskCase{"/d/a.b.c", "*.c", false},
        MaskCase{"/d/a.b.c", "*.b.c", true}, MaskCase{"/d/a.b.c", "*.*.*", true},
        // "?" is one character other than a period, or nothing before one.
        MaskCase{"/d/abc.txt", "a?c.txt", true}, MaskCase{"/d/ab.txt", "a?c.txt", false},
        MaskCase{"/d/ab.txt", "ab?.txt", true}, MaskCase{"/d/a.txt", "?.txt", true},
        // A folder part must end the entry's folder.
        MaskCase{"/data/temp/x.tmp", "/temp/*.tmp", true},
        MaskCase{"/data/foo/temp/x.tmp", "/TEMP/*.tmp", true},
        MaskCase{"/data/mytemp/x.tmp", "/temp/*.tmp", false},
        MaskCase{"/data/temp/sub/x.tmp", "/temp/*.tmp", false},
        MaskCase{"/temp/x.tmp", "/data/temp/*.tmp", false},
        // Without a name part every entry of such a folder is taken.
        MaskCase{"/home/u/A/anything.bin", "/A/", true},
        MaskCase{"/home/u/A/B/anything.bin", "/A/", false},
        MaskCase{"/home/u/BA/file", "/A/", false}, MaskCase{"/home/u/BA/file", "A/", true}));

}  // namespace
}  // namespace vaultine::shell
