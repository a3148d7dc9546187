#pragma once
// How the two ad-network stand-ins behave: one fill mode per network and a scale on their delays.

#include <string>

// What a network does with requests.
enum class AdFill {
    Fill,      // loads, shows, and rewards a viewer who watches to the end
    FailLoad,  // every load fails
    FailShow,  // loads, but every show fails before anything is seen
    Skip,      // loads and shows, but reports the show as not watched to the end
};

struct AdSettings {
    AdFill first = AdFill::Fill;   // the ad-unit network
    AdFill second = AdFill::Fill;  // the placement network
    double delayScale = 1;         // multiplies every initialise, load and show delay; 0 delivers next frame
};

bool ParseAdFill(const std::string& text, AdFill& out);  // "fill", "fail-load", "fail-show", "skip"
const char* AdFillName(AdFill fill);
