// SHA-256 through the platform's library, against the standard's test
// vectors (FIPS 180-2, appendix B, and the NIST examples): the Windows build
// runs the same cases against BCrypt.

#include "data/platform/sha256.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

// The name ends up in the test's name, so it must be unique and hold only letters, digits or
// underscores. The message is an owning string because one case builds its text at run time; the
// digest only views a literal.
struct vector_case {
  const char* name;
  std::string message;
  std::string_view digest;
};

class Sha256Vectors : public ::testing::TestWithParam<vector_case> {};

TEST_P(Sha256Vectors, DigestIsTheStandardOne) {
  const vector_case& c = GetParam();
  EXPECT_EQ(data::os::sha256_hex(c.message), c.digest);
}

TEST_P(Sha256Vectors, FedInPartsGivesTheSameDigest) {
  const vector_case& c = GetParam();
  data::os::sha256 hash;
  // Parts of 1, 2, 3 ... bytes: every boundary of the 64-byte block is crossed.
  std::size_t at = 0;
  for (std::size_t n = 1; at < c.message.size(); ++n) {
    // The last part is cut to what is left: for 56 bytes, parts 1 to 10 take 55 and the eleventh
    // takes 1. The empty message skips the loop, so finish runs without an update.
    hash.update(std::string_view(c.message).substr(at, n));
    at += n;
  }
  const auto digest = hash.finish();
  // Stops here on failure, since the next line dereferences the result.
  ASSERT_TRUE(digest);
  EXPECT_EQ(data::os::hex_of(*digest), c.digest);
}

// TwoBlocks has 56 bytes: with the marker byte and the 8-byte length that makes 65, so padding
// spills into a second 64-byte block.
INSTANTIATE_TEST_SUITE_P(
    Standard, Sha256Vectors,
    ::testing::Values(
        vector_case{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        vector_case{"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        vector_case{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                    "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        vector_case{
            "LongMessage",
            "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
            "qrsmnopqrstnopqrstu",
            "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        vector_case{"MillionAs", std::string(1000000, 'a'),
                    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const ::testing::TestParamInfo<vector_case>& param) { return std::string(param.param.name); });

TEST(Sha256, FinishStartsAgainEmpty) {
  data::os::sha256 hash;
  hash.update("not part of the next digest");
  ASSERT_TRUE(hash.finish());
  hash.update("abc");
  const auto digest = hash.finish();
  ASSERT_TRUE(digest);
  EXPECT_EQ(data::os::hex_of(*digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // No update since the last finish, so any leftover of "abc" would change this digest.
  const auto empty = hash.finish();
  ASSERT_TRUE(empty);
  EXPECT_EQ(data::os::hex_of(*empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
