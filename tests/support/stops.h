// The three ways a run is stopped from outside, as the parameter of the
// tests that stop one: on POSIX systems each is a signal. The suite has no
// Windows case of them; why_not_on_windows() tells why, for each.
#pragma once

#include <ostream>
#include <string>

#ifndef _WIN32
#include <csignal>
#endif

namespace stops {

enum class stop { interrupt, termination, hang_up };

inline const stop all[] = {stop::interrupt, stop::termination, stop::hang_up};

inline std::string name(stop how) {
    return how == stop::interrupt     ? "Interrupt"
           : how == stop::termination ? "Termination"
                                      : "HangUp";
}

inline void PrintTo(stop how, std::ostream *os) {
    *os << name(how);
}

#ifdef _WIN32
inline const char *why_not_on_windows(stop how) {
    switch (how) {
    case stop::interrupt:
        return "Ctrl-C cannot reach a program under Wine from another Windows program: the Linux "
               "side sends it in CtrlC.RemovesTheTemporaryAndKeepsTheEarlierOutput";
    case stop::termination:
        return "Windows has no request to end that a program can catch: TerminateProcess ends it "
               "at once";
    default: return "closing the console, Windows' hang-up, cannot be done under Wine";
    }
}
#else
inline int signal_number(stop how) {
    return how == stop::interrupt ? SIGINT : how == stop::termination ? SIGTERM : SIGHUP;
}
#endif

// Why this system cannot stop a run that way, nullptr when it can.
inline const char *cannot_send(stop how) {
#ifdef _WIN32
    return why_not_on_windows(how);
#else
    (void)how;
    return nullptr;
#endif
}

} // namespace stops
