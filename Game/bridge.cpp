// The script bridge's members.
#include "bridge.h"

#include "ZivuvuriTemplateApp.h"

void project_bridge::Quit() { ::Quit(); }
