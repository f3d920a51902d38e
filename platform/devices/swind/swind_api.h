#pragma once
// libswind.so: a USB answering terminal with one or more channels, polled. Channels count from 0;
// every function that answers -1 reports a device failure.
#include "device_export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { SW_TEXT_BUFFER = 17 };  // bytes of the buffers of SW_ReceiveCID and SW_ReceiveDTMF

QRN_DEVICE_API int SW_Init(void);  // 0 = failure
QRN_DEVICE_API int SW_Free(void);
QRN_DEVICE_API int SW_SetType(int type);
QRN_DEVICE_API int SW_GetCount(void);
QRN_DEVICE_API int SW_GetSN(int channel);
// 0 nothing, else the caller number (zero-terminated) is in the buffer.
QRN_DEVICE_API int SW_ReceiveCID(int channel, char* buffer);
QRN_DEVICE_API int SW_CheckOffHook(int channel);  // 1 off hook, 0 on hook
// 0 nothing, else the digits dialled since the last call are in the buffer.
QRN_DEVICE_API int SW_ReceiveDTMF(int channel, char* buffer);
QRN_DEVICE_API int SW_StartFileRecord(int channel, const char* path, int maxBytes);
QRN_DEVICE_API int SW_CheckFileRecordEnd(int channel);  // 0 = the recording has reached its end
QRN_DEVICE_API int SW_StopFileRecord(int channel);

#ifdef __cplusplus
}
#endif
