#pragma once
// The test canvas is the device canvas on the recording driver (platform/gpu/recording_device.h):
// the driver's recording shows what reached the device.

#include "scene3d/dv_directx_canvas.h"

using TdvRecordingCanvas = TdvDirectXCanvas;
