// The program of the window groups' layering checks (windows/CMakeLists.txt). It is never run:
// what matters is that it links with every object of one group and only the groups below it.
int main() { return 0; }
