#pragma once

// The check that the journal and the data files tell the same story: the
// journal's entries, replayed in order on the files a run started from, give
// the files the run left; receipts run 1, 2, 3 ... and a void names a
// receipt taken. Used after every crash point and every injected fault.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "chained_lines.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/record_io.h"
#include "journal_text.h"
#include "program_run.h"
#include "scenarios.h"

namespace reliability {

/// Removes the first line of `text` that is `line` (with its line break); false when there is none.
inline bool remove_line(std::optional<std::string>& text, const std::string& line) {
  if (!text) return false;
  std::size_t at = 0;
  while (at < text->size()) {
    const std::size_t end = text->find('\n', at);
    const std::size_t next = end == std::string::npos ? text->size() : end + 1;
    if (text->compare(at, next - at, line) == 0) {
      text->erase(at, next - at);
      return true;
    }
    at = next;
  }
  return false;
}

/// The files `before` becomes when the journal's entries are made on it;
/// what could not be replayed is added to `wrong`. Opening lines name what
/// `before` holds already; a credit note changes no file.
inline snapshot replayed(const snapshot& before, const std::vector<data::journal_entry>& entries,
                         std::string& wrong) {
  snapshot s = before;
  std::set<std::int32_t> voided;
  for (const auto& e : entries) {
    if (const auto* v = std::get_if<data::void_entry>(&e.body)) voided.insert(v->receipt);
  }
  const auto append = [&s](std::string_view file, const std::string& line) {
    auto& text = s[index_of(file)];
    text = text.value_or("") + line;
  };
  for (const auto& e : entries) {
    std::visit(
        [&](const auto& body) {
          using E = std::decay_t<decltype(body)>;
          if constexpr (std::is_same_v<E, data::booking_entry>) {
            append("information.txt", data::format_record(body.guest));
          } else if constexpr (std::is_same_v<E, data::salon_entry>) {
            append("party.txt", data::format_record(body.party));
          } else if constexpr (std::is_same_v<E, data::charge_entry>) {
            append("shipping.txt", data::format_record(body.charge));
          } else if constexpr (std::is_same_v<E, data::checkout_entry>) {
            if (voided.contains(body.receipt)) return;
            for (const auto& g : body.rooms) {
              if (!remove_line(s[index_of("information.txt")], data::format_record(g))) {
                wrong += "checkout " + std::to_string(body.receipt) + " removed room " +
                         std::to_string(g.room) + ", which was not stored; ";
              }
            }
          } else if constexpr (std::is_same_v<E, data::cancel_room_entry>) {
            if (!remove_line(s[index_of("information.txt")], data::format_record(body.guest))) {
              wrong +=
                  "a cancel removed room " + std::to_string(body.guest.room) + ", which was not stored; ";
            }
          } else if constexpr (std::is_same_v<E, data::cancel_salon_entry>) {
            if (!remove_line(s[index_of("party.txt")], data::format_record(body.party))) {
              wrong += "a cancel removed the salon of " + body.party.date + ", which was not stored; ";
            }
          } else if constexpr (std::is_same_v<E, data::reverse_entry>) {
            append("shipping.txt", data::format_record(body.reversal));
          } else if constexpr (std::is_same_v<E, data::payroll_entry> ||
                               std::is_same_v<E, data::correct_payroll_entry>) {
            auto& text = s[index_of("accounting.txt")];
            std::string kept;
            std::size_t at = 0;
            const std::string& all = text.value_or("");
            while (at < all.size()) {
              const std::size_t next = std::min(all.find('\n', at), all.size() - 1) + 1;
              if (all[at] != body.totals.job) kept += all.substr(at, next - at);
              at = next;
            }
            text = kept + data::format_record(body.totals);
          }
        },
        e.body);
  }
  return s;
}

/// "" when the chain of `journal` verifies: every line before its first
/// `chain` line without a hash, that line holding the SHA-256 of the bytes
/// before it, and every line from there on ending with the SHA-256 of the
/// previous line's hash and its own text (computed here apart from the
/// program); otherwise the first line that does not. A break at line
/// `hand_edited` (from 1; 0 for none) is a test's own edit, and the chain
/// goes on from the hash that line holds.
inline std::string chain_fault(const std::string& journal, std::int64_t hand_edited = 0) {
  std::string previous;
  std::int64_t number = 0;
  for (std::size_t at = 0; at < journal.size();) {
    const std::size_t end = std::min(journal.find('\n', at), journal.size());
    const std::string line = journal.substr(at, end - at);
    const std::size_t line_start = at;
    at = end + 1;
    ++number;
    const std::string where = "journal.txt line " + std::to_string(number) + ": ";
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string text(support::without_hash(line));
    const std::string hash = text.size() == line.size() ? "" : line.substr(line.size() - 64);
    if (previous.empty()) {
      if (!support::is_chain_line(line)) {
        if (!hash.empty()) return where + "a hashed line before the chain begins";
        continue;
      }
      const std::size_t earlier_at = text.rfind(' ') + 1;
      previous = text.substr(earlier_at);
      if (previous != support::sha256_hex(journal.substr(0, line_start))) {
        return where + "the chain line's hash is not that of the bytes before it";
      }
    } else if (support::is_chain_line(line)) {
      return where + "a second chain line";
    }
    if (hash.empty()) return where + "a line without its hash in the chain";
    if (hash != support::sha256_hex(previous + text) && number != hand_edited) {
      return where + "its hash does not follow from the line before it";
    }
    previous = hash;
  }
  return "";
}

/// "" when the journal in `dir` agrees with its data files and its chain
/// verifies (but for a test's own edit of line `hand_edited`), the run
/// having started from `before`; otherwise what disagrees.
inline std::string journal_disagreement(const work_dir& dir, const snapshot& before,
                                        std::int64_t hand_edited = 0) {
  std::string wrong = chain_fault(dir.read("journal.txt").value_or(""), hand_edited);
  if (!wrong.empty()) wrong += "; ";
  std::vector<data::journal_entry> entries;
  const std::string journal = (dir.path() / "journal.txt").string();
  const auto pass = data::read_journal(journal, [&](const data::journal_entry& e) { entries.push_back(e); });
  if (pass.damaged != 0 || pass.unknown != 0) wrong += "the journal holds a line that does not read; ";
  std::int32_t receipts = 0;
  std::set<std::int32_t> refunded;
  std::set<std::int32_t> charges_reversed;
  for (const auto& e : entries) {
    if (const auto* c = std::get_if<data::checkout_entry>(&e.body)) {
      if (c->receipt != ++receipts) wrong += "receipt " + std::to_string(c->receipt) + " out of turn; ";
    }
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) {
      if (r->receipt != ++receipts) wrong += "credit note " + std::to_string(r->receipt) + " out of turn; ";
      if (!refunded.insert(r->refunded).second) {
        wrong += "receipt " + std::to_string(r->refunded) + " refunded twice; ";
      }
    }
    if (const auto* r = std::get_if<data::reverse_entry>(&e.body);
        r != nullptr && !charges_reversed.insert(r->charge).second) {
      wrong += "charge " + std::to_string(r->charge) + " reversed twice; ";
    }
    if (const auto* v = std::get_if<data::void_entry>(&e.body); v != nullptr && v->receipt > receipts) {
      wrong += "void of receipt " + std::to_string(v->receipt) + ", never taken; ";
    }
  }
  const snapshot expected = replayed(before, entries, wrong);
  const snapshot actual = take_snapshot(dir);
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    // A file the run created empty holds no record, as a missing one.
    if (expected[i].value_or("") != actual[i].value_or("")) {
      wrong += std::string(data_files[i]) + " is not what the journal says:\n" +
               actual[i].value_or("(missing)") + "\ninstead of\n" + expected[i].value_or("(missing)") + "\n";
    }
  }
  return wrong;
}

}  // namespace reliability
