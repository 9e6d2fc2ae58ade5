// The ways a run is stopped from outside, as the parameter of the tests that
// stop one: on POSIX systems each is one of the ten signals that the
// programs catch to remove their temporaries, or SIGKILL, which no program
// can catch. The suite has no Windows case of them; why_not_on_windows()
// tells why, for each.
#pragma once

#include <ostream>
#include <string>

#ifndef _WIN32
#include <csignal>
#endif

namespace stops {

enum class stop {
    interrupt,
    termination,
    hang_up,
    quit,
    cpu_time_limit,
    user_1,
    user_2,
    alarm,
    virtual_alarm,
    profiling_alarm,
    kill,
};

// The stops that a program catches.
inline const stop caught[] = {
    stop::interrupt, stop::termination, stop::hang_up, stop::quit,          stop::cpu_time_limit,
    stop::user_1,    stop::user_2,      stop::alarm,   stop::virtual_alarm, stop::profiling_alarm};

inline std::string name(stop how) {
    switch (how) {
    case stop::interrupt: return "Interrupt";
    case stop::termination: return "Termination";
    case stop::hang_up: return "HangUp";
    case stop::quit: return "Quit";
    case stop::cpu_time_limit: return "CpuTimeLimit";
    case stop::user_1: return "User1";
    case stop::user_2: return "User2";
    case stop::alarm: return "Alarm";
    case stop::virtual_alarm: return "VirtualAlarm";
    case stop::profiling_alarm: return "ProfilingAlarm";
    case stop::kill: return "Kill";
    }
    return "";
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
    case stop::kill:
        return "Windows has no request to end that a program can catch: TerminateProcess ends it "
               "at once";
    case stop::hang_up: return "closing the console, Windows' hang-up, cannot be done under Wine";
    default: return "Windows has no such signal";
    }
}
#else
inline int signal_number(stop how) {
    switch (how) {
    case stop::interrupt: return SIGINT;
    case stop::termination: return SIGTERM;
    case stop::hang_up: return SIGHUP;
    case stop::quit: return SIGQUIT;
    case stop::cpu_time_limit: return SIGXCPU;
    case stop::user_1: return SIGUSR1;
    case stop::user_2: return SIGUSR2;
    case stop::alarm: return SIGALRM;
    case stop::virtual_alarm: return SIGVTALRM;
    case stop::profiling_alarm: return SIGPROF;
    case stop::kill: return SIGKILL;
    }
    return 0;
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
