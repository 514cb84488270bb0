#pragma once

// The statuses the program ends with, for the menu and for every command. A
// script that runs a command tells its outcome by these alone.
//
// Two numbers have two meanings each, and no caller has to tell the two
// apart: the menu (the program started without arguments) ends only with
// done, quit or unusable_terminal, a command only with done, failed, usage or
// (a change) unconfirmed, and whoever starts the program knows which of the two it started. So 1 is
// the clerk's Q to the Makefile's `run` and a failed command to a script, and
// 2 a terminal that cannot show the screens or a command line the program
// does not know. A new status for the menu, or for a command, takes a number
// of its own when its caller would read it as one of these.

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
/// A command's change is made and journalled, but the disk did not confirm
/// that it is stored: neither done, which it may not be after a power cut,
/// nor failed, which a script would try again and so make it twice.
inline constexpr int unconfirmed = 3;

}  // namespace data::exit_status
