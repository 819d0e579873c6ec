#include <cstdio>
int main() { std::puts("tavrin-cli"); return 0; }
