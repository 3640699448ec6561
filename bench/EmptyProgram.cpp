// A program that does nothing: bench_startup times its start and end, the platform's own cost
// of every start (natively, and the Windows build's under Wine).
int main() { return 0; }
