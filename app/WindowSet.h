// The fixed set of nine windows, created once at start-up, and the links between them.
#pragma once

class TApplication;

// Creates the nine windows hidden, each into its reference of Forms.h, in this order: login
// (the main window), fleet, message box, registration, vehicle type, area, plate keyboard,
// usage advice, display settings, then links them (ConnectWindowSet). Each creation handler
// runs inside its step.
void CreateWindowSet(TApplication& application);

// Makes the links of WindowLinks.h between the windows of Forms.h: the fleet and the login
// window as the update screens find them, and the fleet window shown after a sign-in. The
// links look the windows up when they are used, so a window replaced in its reference later is
// the one found.
void ConnectWindowSet();
