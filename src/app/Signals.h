// Ending the command line cleanly when it is interrupted (SIGINT) or asked to end (SIGTERM).
//
// A signal handler may run at any instant, between any two instructions of the run, so it may only
// do what is safe there; removing a folder tree is not (it allocates, and the run may be writing
// into that tree at the very moment). So the handler only records which signal came, in a
// lock-free atomic, and gives the signal back its default action. The run asks for the record
// before every archive entry and class file (RunHost::StopRequested) and unwinds once it is set;
// the temporary folder goes with the object that owns it; and the program then ends by the same
// signal, so that its parent sees it interrupted (a shell reports 130 for SIGINT, 143 for
// SIGTERM). A second SIGINT or SIGTERM during that ends the program at once, as if no handler were
// there.
#pragma once

namespace brastok {

// Installs the handlers for SIGINT and SIGTERM, except for a signal that the program was started
// with ignored (a background job), which stays ignored. Throws std::runtime_error when the system
// refuses.
void CatchInterruptions();

// The first SIGINT or SIGTERM caught since CatchInterruptions, or 0.
int InterruptingSignal();

// Ends the process by `signal`, with the signal's default action.
[[noreturn]] void EndBySignal(int signal);

}  // namespace brastok
