// The program's entry is written once for both systems, under the name Windows gives it; the C
// library here calls main.
int wmain();

int main() { return wmain(); }
