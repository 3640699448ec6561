/*
 * The program's one link set, created on the first call and kept until exit.
 */
#include "shell/WindowLinks.h"

TWindowLinks& WindowLinks() {
  static TWindowLinks links;
  return links;
}
