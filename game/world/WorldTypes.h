#pragma once
// The interfaces by which the world's parts reach one another without depending on each other.

void ResetWorldStatics();  // when the world ends: no counter, no display, no spawner
