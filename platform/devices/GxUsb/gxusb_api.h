#pragma once
// libGxUsb.so: a multi-channel telephone card, polled for messages.
#include <stdint.h>

#include "device_export.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    GX_MSG_FSK_CALLERID = 0,
    GX_MSG_DTMF_CALLERID = 1,
    GX_MSG_DTMF_KEY = 3,
    GX_MSG_LINE_RESET = 13,
    GX_MSG_LINE_RESET2 = 0x1002,
    GX_MSG_OFFHOOK = 0x3001,
    GX_MSG_ONHOOK = 0x3002,
};

enum {
    GX_CHANNEL_UNSET = 0,
    GX_CHANNEL_INTERNAL = 1,
    GX_CHANNEL_TRUNK = 2,
    GX_CHANNEL_RECORD = 3,
    GX_CHANNEL_MIXED = 4
};

enum { GX_TEXT_BUFFER = 152 };  // bytes of each caller-ID buffer

typedef struct {
    uint16_t code;
    uint16_t channel;
    int32_t param;
} GX_MESSAGE;

QRN_DEVICE_API short GX_InitializeSystem(void);  // 0 success
QRN_DEVICE_API short GX_GetTotalVoiceChannel(void);
QRN_DEVICE_API int GX_GetChannelType(int channel);
QRN_DEVICE_API int GX_OpenChannel(int channel);
QRN_DEVICE_API int GX_CloseChannel(int channel);
QRN_DEVICE_API int GX_StopAllOperate(int channel);
QRN_DEVICE_API int GX_StartDetectCallerID(int channel);
QRN_DEVICE_API int GX_TrunkHookOn(int channel);
QRN_DEVICE_API int GX_StopRecordVoice(int channel);
QRN_DEVICE_API int GX_StartDetectDTMF(int channel, int mode);
QRN_DEVICE_API void GX_CloseSystem(void);
// 0 = a message is in the record.
QRN_DEVICE_API int GX_GetMessageForWindows(int wait, GX_MESSAGE* message);
// Date and time, number and name into three buffers of GX_TEXT_BUFFER bytes.
QRN_DEVICE_API int GX_GetFskCallerID(int channel, char* dateTime, char* number, char* name);
QRN_DEVICE_API int GX_GetDTMFCallerID(int channel, char* number);     // 0 = the number is in the buffer
QRN_DEVICE_API int GX_GetDTMFKey(int channel, int count, char* key);  // 0 = a key is in key[0]
QRN_DEVICE_API int GX_StartRecordWaveFile(int channel, const char* path, int a, int b, int c);

#ifdef __cplusplus
}
#endif
