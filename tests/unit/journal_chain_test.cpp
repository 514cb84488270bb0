// The journal's chain: a line taken apart into its text and its hash, a
// link computed as any SHA-256 tool computes it, the lines of an append
// chained, and the chain at a journal's end read back.

#include "data/books/journal_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "data/books/journal.h"
#include "data/platform/sha256.h"

namespace {

// Sixty-four lowercase hex digits have the form of a SHA-256 hash but are the digest of no text
// used here, so it serves where only the form counts.
const std::string hash_a(64, 'a');

// An empty `hash` stands for a line with no hash item; `text` then equals `line`, byte for byte.
struct split_case {
  const char* name;
  std::string line;
  std::string text;
  std::string hash;
};

class SplitChain : public ::testing::TestWithParam<split_case> {};

TEST_P(SplitChain, TakesOffAHashItemAndOnlyThat) {
  const split_case& c = GetParam();
  const data::chained_line split = data::split_chain(c.line);
  EXPECT_EQ(split.text, c.text);
  EXPECT_EQ(split.hash, c.hash);
}

// A hash item is a blank, a '#' and exactly 64 lowercase hex digits at the line's end, with at
// most a carriage return after it, which goes too. Near misses must come back whole: with 65
// digits the last 64 would pass alone, but the character before them is 'a' and not '#'.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitChain,
    ::testing::Values(
        split_case{"Hashed", "t u v void 1 #" + hash_a, "t u v void 1", hash_a},
        split_case{"CarriageReturnAfter", "t u v void 1 #" + hash_a + "\r", "t u v void 1", hash_a},
        split_case{"Unhashed", "t u v void 1", "t u v void 1", ""},
        split_case{"NoMark", "t u v void 1 " + hash_a, "t u v void 1 " + hash_a, ""},
        split_case{"OneDigitShort", "t u v void 1 #" + hash_a.substr(1), "t u v void 1 #" + hash_a.substr(1),
                   ""},
        split_case{"OneDigitTooMany", "t u v void 1 #a" + hash_a, "t u v void 1 #a" + hash_a, ""},
        split_case{"UpperCase", "t u v void 1 #" + std::string(64, 'A'),
                   "t u v void 1 #" + std::string(64, 'A'), ""},
        split_case{"NotHex", "t u v void 1 #" + std::string(63, 'a') + "g",
                   "t u v void 1 #" + std::string(63, 'a') + "g", ""},
        split_case{"NoBlankBefore", "void#" + hash_a, "void#" + hash_a, ""},
        split_case{"OnlyTheHash", " #" + hash_a, "", hash_a}),
    [](const ::testing::TestParamInfo<split_case>& param) { return std::string(param.param.name); });

TEST(ChainLinks, ALinkIsTheHashOfThePreviousHashAndTheText) {
  data::chain_links links;
  const std::string previous(data::empty_journal_hash);
  // printf '%s%s' e3b0...b855 'x' | sha256sum
  EXPECT_EQ(links.link(previous, "x"), data::os::sha256_hex(previous + "x"));
  // The bytes already in the buffer must neither change nor enter the hash.
  std::string out = "kept\n";
  // A copy, because the append moves it on to the new line's hash while `previous` is still needed
  // for the expected value.
  std::string chained = previous;
  ASSERT_TRUE(data::append_chained(out, "t u v void 1\n", chained, links));
  // The link covers the text without its line break and without the " #" that later joins the hash
  // to it.
  const std::string expected = *data::os::sha256_hex(previous + "t u v void 1");
  EXPECT_EQ(out, "kept\nt u v void 1 #" + expected + "\n");
  EXPECT_EQ(chained, expected);
}

/// A journal's bytes as the chain's reads see them.
struct text_journal {
  std::string bytes;
  int reads = 0;
  [[nodiscard]] data::journal_read_at reader() {
    // The reader holds a pointer to this journal, so it must not outlive it.
    return [this](std::int64_t at, char* to, std::size_t count) -> std::int64_t {
      ++reads;
      // Zero tells the end of the file, and leaving here keeps the unsigned subtraction below from
      // wrapping.
      if (at >= static_cast<std::int64_t>(bytes.size())) return 0;
      // A read near the end comes back short: 26 bytes read from 20 with room for 100 give 6.
      const std::size_t n = std::min(count, bytes.size() - static_cast<std::size_t>(at));
      std::memcpy(to, bytes.data() + at, n);
      return static_cast<std::int64_t>(n);
    };
  }
  // Takes the size and fresh links at each call, so a test may change `bytes` and ask again.
  [[nodiscard]] std::optional<data::chain_state> end() {
    data::chain_links links;
    return data::chain_at_end(static_cast<std::int64_t>(bytes.size()), reader(), links);
  }
};

TEST(ChainAtEnd, AnEmptyJournalIsNotChainedAndHoldsTheHashOfNothing) {
  text_journal journal;
  const auto state = journal.end();
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->chained);
  EXPECT_EQ(state->hash, data::empty_journal_hash);
}

TEST(ChainAtEnd, AJournalBegunBeforeTheChainHoldsTheHashOfAllItsBytes) {
  text_journal journal{"t u v void 1\nt u v void 2\n"};
  auto state = journal.end();
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->chained);
  EXPECT_EQ(state->hash, data::os::sha256_hex(journal.bytes));
  // The break that the append adds after a last line without one is hashed too.
  journal.bytes.pop_back();
  state = journal.end();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->hash, data::os::sha256_hex(journal.bytes + "\n"));
}

TEST(ChainAtEnd, AChainedJournalGivesItsLastHashAfterBlankLines) {
  const std::string last(64, 'b');
  // After the last hashed line come an empty line and one holding a single blank; neither may hide
  // the hash or make the journal look unchained.
  text_journal journal{"t u v void 1 #" + hash_a + "\nt u v void 2 #" + last + "\n\n \n"};
  const auto state = journal.end();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->chained);
  EXPECT_EQ(state->hash, last);
}

TEST(ChainAtEnd, ALongJournalIsReadOnlyAtItsEndWhenChained) {
  text_journal journal;
  // Comes to 818,890 bytes, far more than the last line that holds the answer.
  for (int i = 0; i < 10000; ++i) journal.bytes += "t u v void " + std::to_string(i) + " #" + hash_a + "\n";
  const auto state = journal.end();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->chained);
  // One call of the reader has to do, since a chained journal's last hash stands for everything
  // before it.
  EXPECT_EQ(journal.reads, 1);
}

TEST(ChainAtEnd, AFailedReadIsNoChain) {
  data::chain_links links;
  const data::journal_read_at failing = [](std::int64_t /*at*/, char* /*to*/, std::size_t /*count*/) {
    return std::int64_t{-1};
  };
  // No state at all, rather than one with `chained` false, which would pass a failed read off as a
  // journal without hashes.
  EXPECT_FALSE(data::chain_at_end(100, failing, links));
}

TEST(ChainedLines, ReadWithOrWithoutTheirHash) {
  data::journal_entry unhashed;
  data::journal_entry hashed;
  ASSERT_EQ(data::parse_entry("t u v void 7", unhashed), data::outcome::done);
  ASSERT_EQ(data::parse_entry("t u v void 7 #" + hash_a, hashed), data::outcome::done);
  EXPECT_EQ(std::get<data::void_entry>(hashed.body).receipt, 7);
  EXPECT_EQ(std::get<data::void_entry>(unhashed.body).receipt, 7);
  // A hash where a field is due leaves the field missing.
  EXPECT_EQ(data::parse_entry("t u v void #" + hash_a, hashed), data::outcome::damaged);
  // An old salon line whose date only looks like a hash reads with it.
  data::journal_entry salon;
  ASSERT_EQ(data::parse_entry("t u v salon 3 20 #" + hash_a, salon), data::outcome::done);
  // The date keeps its '#', 65 characters in all: the line ends just as a hashed one does, but
  // taking the item off would leave the entry without its date.
  EXPECT_EQ(std::get<data::salon_entry>(salon.body).party.date, "#" + hash_a);
}

}  // namespace
