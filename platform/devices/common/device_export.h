#pragma once
// Marks the functions a device library exports; everything else in it stays hidden.
#define QRN_DEVICE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif
// Control of a stand-in library (docs/devices.md): runs one command line such as "number 13912345678"
// or "offhook 1". Queries ("dialled?") write their answer into reply. 0 done, -1 refused.
QRN_DEVICE_API int qrnsim_control(const char* command, char* reply, int replySize);
#ifdef __cplusplus
}
#endif
