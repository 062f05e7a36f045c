#include <cstdio>

int main() {
  std::fputs("Программа QARO предназначена для вычисления\nсредней летальной "
             "дозы.\n\nЧисло опытов должно быть не меньше 2.\n\n",
             stdout);
  return 0;
}
