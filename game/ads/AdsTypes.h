#pragma once
// Advertising: registering its behaviour (the second network's listener), and putting its statics
// back when the world ends, so a new world initialises the networks afresh.

void RegisterAdsTypes();  // for scenes and templates
void ResetAdsStatics();   // nothing initialised, nothing loaded, the secondary preferred
