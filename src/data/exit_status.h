#pragma once

// The statuses the program ends with, for the menu and for every command. A
// script that runs a command tells its outcome by these alone.

namespace data::exit_status {

/// A command did all it was asked, or the books were found whole; the screens
/// end with it when the clerk's input ends.
inline constexpr int done = 0;
/// A command could not do all it was asked: a file that could not be read or
/// written, books that do not agree.
inline constexpr int failed = 1;
/// The clerk's Q on the main menu, the screens' normal end. The same number as
/// `failed`, deliberately: the Makefile's `run` takes 1 as the normal end.
inline constexpr int quit = 1;
/// The command line asks for something the program does not know.
inline constexpr int usage = 2;
/// The terminal cannot show the screens: the program ends before the first.
inline constexpr int unusable_terminal = 2;

}  // namespace data::exit_status
