/*
 * Draws boxed tables from the top down, with one row counter shared by the head and the caller's
 * rows. The head ends without a line break, so the caller writes one before asking for the next
 * row.
 */
#include "screens/table.h"

#include <algorithm>
#include <iomanip>

#include "console/shown_word.h"

namespace screens {

void write_header(std::ostream& out, std::span<const column> columns) {
  out << '|';
  for (const auto& [title, width] : columns) out << std::setw(width) << title << '|';
}

void write_shrunk(std::ostream& out, int base, std::string_view word) {
  const std::string shown = console::shown_word(word);
  // With base 31, "Taxi" gets a width of 27: 23 blanks, then 4 letters. The floor of 0 keeps a
  // longer word from giving a negative width; setw never cuts the word.
  out << std::setw(std::max(0, base - static_cast<int>(shown.size()))) << shown;
}

table_rows::table_rows(console::console& con, int column, int first_row)
    : con_(con),
      indent_(static_cast<std::string::size_type>(std::max(column - 1, 0)), ' '),
      column_(column),
      row_(first_row) {}

std::ostream& table_rows::next() {
  con_.out() << indent_;
  con_.gotoxy(column_, row_++);
  return con_.out();
}

table_rows draw_table_head(console::console& con, const table_head& head) {
  std::ostream& out = con.out();
  con.clrscr();
  con.gotoxy(head.title.column, head.title.row);
  out << head.title.text << '\n';
  table_rows rows(con, head.line_column, head.first_row);
  rows.next() << head.top_rule << '\n';
  write_header(rows.next(), head.columns);
  out << '\n';
  rows.next() << head.rule;
  return rows;
}

}  // namespace screens
