#include "report/changes/close.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_chain.h"
#include "data/books/journal_reading.h"
#include "data/books/journalled_change.h"
#include "data/records/files.h"
#include "report/changes/change_step.h"
#include "report/reads/document.h"
#include "report/reads/takings.h"

namespace report {

/// What a close reads of the journal: the last close, and everything since.
/// It holds the voided receipt numbers and a sum per source, never a line.
class period_reader::impl {
 public:
  impl()
      : journal_({{[](const data::line_head& head) { return head.kind == data::void_entry::kind; },
                   [this](const data::journal_entry& e) { on_void(e); }},
                  {[this](const data::line_head& /*head*/) { return on_line(); },
                   [this](const data::journal_entry& e) { on_entry(e); }}},
                 [this] {
                   state_ = {};
                   awaiting_ = false;
                 }) {}
  impl(const impl&) = delete;
  impl& operator=(const impl&) = delete;
  impl(impl&&) = delete;
  impl& operator=(impl&&) = delete;
  ~impl() = default;

  journal_reader& journal() { return journal_; }

  /// In the write step: reads the rest of the journal, and then the close
  /// it makes; a refusal when the period cannot be closed.
  decision decide(const std::optional<std::string>& reason) {
    data::journal_pass pass = journal_.read_rest();
    // A receipt voided since the read ahead that the read ahead counted: the
    // whole journal is read again, with every void known before its checkout.
    if (state_.recount) pass = journal_.read_whole();
    settle_unread();
    if (!data::records_known(pass.ended) || state_.recount) {
      return refuse(std::string(data::journal_file) + " could not be read; nothing was changed");
    }
    const period_reader_state& s = state_;
    // A line without the items of a head is met by no reader, in no period.
    const std::int64_t headless = pass.damaged + pass.unknown - s.all_unread;
    if (s.unread != 0) return refuse(unread_refusal(s.unread, " since the last close"));
    if (headless > 0) return refuse(unread_refusal(headless, ""));
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    if (s.lines > most || s.last_number == most) {
      return refuse("the journal holds more lines or closes than a close can number; nothing was changed");
    }
    const bool none = s.lines == s.close_line;
    data::close_entry close;
    close.number = s.last_number + 1;
    if (!none) {
      close.first_line = static_cast<std::int32_t>(s.close_line + 1);
      close.last_line = static_cast<std::int32_t>(s.lines);
    }
    close.first_receipt = s.first_receipt.value_or(0);
    close.last_receipt = s.last_receipt.value_or(0);
    const takings& t = s.period;
    const cents grand = s.grand_total + t.total();
    for (const cents c : {t.rooms, t.salon, t.refunds, t.sub_total, t.discount, t.tax, t.service_tax,
                          t.rounding, t.total(), t.branch_fees(), grand}) {
      if (!cents_kept(c)) return refuse("the totals would be too large to store; nothing was changed");
    }
    close.amounts = {amount_of(t.rooms),    amount_of(t.salon),         amount_of(t.refunds),
                     amount_of(t.no_shows), amount_of(t.branch_fees()), amount_of(t.sub_total),
                     amount_of(t.discount), amount_of(t.tax),           amount_of(t.service_tax),
                     amount_of(t.rounding), amount_of(t.total()),       amount_of(grand)};
    close.counts = s.counts;
    const std::optional<data::chain_state> chain = data::chain_at_journal_end();
    if (!chain) return refuse(std::string(data::journal_file) + " could not be read; nothing was changed");
    close.chain = chain->hash;
    close.reason = {reason.value_or("")};
    const std::string number = std::to_string(close.number);
    std::string done = "Close " + number + ": ";
    if (none) {
      done += s.last_number == 0 ? "nothing since the journal began"
                                 : "nothing since close " + std::to_string(s.last_number);
    } else {
      done += "journal lines " + std::to_string(close.first_line) + " to " + std::to_string(close.last_line);
      if (s.first_receipt) {
        done +=
            ", receipts " + std::to_string(close.first_receipt) + " to " + std::to_string(close.last_receipt);
      }
      done += ", takings " + money_text(close.amounts.period_total);
    }
    done += "; grand total " + money_text(close.amounts.grand_total) +
            ". Print it with: hotel report close " + number;
    return {data::entry_body{std::move(close)}, {}, std::move(done)};
  }

 private:
  /// What the reader knows, all of it forgotten for a read from the start.
  struct period_reader_state {
    std::set<std::int32_t> voided;  ///< every receipt number a void line names
    std::int64_t lines = 0;         ///< the lines met so far, by their head
    std::int64_t close_line = 0;    ///< the last close's line, 0 for none
    std::int32_t last_number = 0;   ///< the highest close number met
    cents grand_total = 0;          ///< the last close's grand total
    // Since the last close:
    takings period;
    std::vector<data::kind_count> counts;
    std::optional<std::int32_t> first_receipt, last_receipt;
    std::int64_t unread = 0;  ///< the lines that do not (counted at the next line, or the end)
    bool recount = false;
    std::int64_t all_unread = 0;  ///< the lines with a head that do not read, in every period
  };

  /// The refusal for `count` lines that do not read, `where` they are.
  static std::string unread_refusal(std::int64_t count, std::string_view where) {
    const bool one = count == 1;
    return std::to_string(count) + (one ? " line" : " lines") + " of " + std::string(data::journal_file) +
           std::string(where) + (one ? " does not read; mend it first" : " do not read; mend them first") +
           " (hotel check names " + (one ? "it" : "them") + "); nothing was changed";
  }

  /// Called for each line with a head, before it is read.
  bool on_line() {
    settle_unread();
    ++state_.lines;
    awaiting_ = true;
    return true;
  }

  /// A line met but not handed over did not read.
  void settle_unread() {
    if (awaiting_) {
      ++state_.unread;
      ++state_.all_unread;
    }
    awaiting_ = false;
  }

  void on_void(const data::journal_entry& e) {
    const std::int32_t receipt = std::get<data::void_entry>(e.body).receipt;
    period_reader_state& s = state_;
    // A void met after its checkout was counted, in the part read since.
    if (!s.voided.contains(receipt) && s.first_receipt && *s.first_receipt <= receipt &&
        receipt <= *s.last_receipt) {
      s.recount = true;
    }
    s.voided.insert(receipt);
  }

  void on_entry(const data::journal_entry& e) {
    awaiting_ = false;
    period_reader_state& s = state_;
    if (const auto* c = std::get_if<data::close_entry>(&e.body)) {
      std::set<std::int32_t> voided = std::move(s.voided);
      const std::int32_t last = std::max(s.last_number, c->number);
      const std::int64_t lines = s.lines;  // this close's own line
      const std::int64_t all_unread = s.all_unread;
      s = period_reader_state{};
      s.voided = std::move(voided);
      s.all_unread = all_unread;
      s.lines = s.close_line = lines;
      s.last_number = last;
      s.grand_total = cents_of(c->amounts.grand_total);
      return;
    }
    const std::string kind = data::kind_name(e.body);
    auto found = std::find_if(s.counts.begin(), s.counts.end(),
                              [&kind](const data::kind_count& k) { return k.kind == kind; });
    if (found == s.counts.end()) found = s.counts.insert(s.counts.end(), {kind, 0});
    ++found->count;
    if (data::facts_of(e.body).receipt == data::receipt_use::takes) {
      const std::int32_t receipt = data::receipt_of(e.body).value_or(0);
      s.first_receipt = std::min(s.first_receipt.value_or(receipt), receipt);
      s.last_receipt = std::max(s.last_receipt.value_or(receipt), receipt);
      if (const auto* c = std::get_if<data::checkout_entry>(&e.body);
          c != nullptr && s.voided.contains(c->receipt)) {
        return;
      }
    }
    s.period.add(e.body);
  }

  period_reader_state state_;
  bool awaiting_ = false;
  journal_reader journal_;
};

period_reader::period_reader() : impl_(std::make_unique<impl>()) {}
period_reader::~period_reader() = default;

journal_reader& period_reader::journal() { return impl_->journal(); }

decision period_reader::decide(const std::optional<std::string>& reason) { return impl_->decide(reason); }

int close_period(const std::optional<std::string>& reason, std::ostream& out, std::ostream& err) {
  period_reader period;
  return correct([&](std::ifstream& /*in*/) { return period.decide(reason); }, out, err, &period.journal());
}

}  // namespace report
