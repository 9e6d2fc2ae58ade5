// Linked into each Windows program (not the tests): the C runtime then
// expands '*' and '?' in the arguments, as a POSIX shell does, since cmd and
// PowerShell pass them on as typed.
extern "C" {
int _dowildcard = -1;
}
