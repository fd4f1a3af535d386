// What the help engine keeps for the whole run, in the window system. The
// help window itself keeps its page; this holds what outlives it.
#pragma once

namespace rt {

struct HelpState {
    // Every HELP_QUIT the program sent, with a help window up or not, so
    // that a dump shows whether a program closed Help.
    unsigned quits = 0;
};

}  // namespace rt
