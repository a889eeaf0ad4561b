// The Monitor (SNMP.txt) and Log (log.txt) windows: live views that follow their file.
#pragma once

namespace vx {

// Each opens its viewer, or brings the open one to the front.
void OpenMonitorWindow();
void OpenLogWindow();

}  // namespace vx
