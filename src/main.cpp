// QARO on the process's standard streams.
#include "platform.h"
#include "qaro.h"

int main() {
  qaroio io{};
  platformio(io);
  return qaro(io);
}
