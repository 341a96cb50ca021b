// One plug-in instance as the host sees it: the state the host hands over (viewport, time,
// tempo, host identity) and the operations behind the instance function codes.
#pragma once

#include <string>

#include "FFGLPluginManager.h"
#include "FFGLTypes.h"

struct HostBeat {
    float bpm = 120.0f;
    float barPhase = 0.0f;
};

class CFFGLPlugin : public CFFGLPluginManager {
public:
    ~CFFGLPlugin() override = default;

    virtual FFResult InitGL(const FFGLViewportStruct& viewport) = 0;
    virtual FFResult DeInitGL() = 0;
    virtual FFResult ProcessOpenGL(const ProcessOpenGLStruct& frame) = 0;

    // Value setters and getters by parameter index; false or null for a bad index or value.
    virtual bool SetFloatParameter(FFUInt32 index, float value);
    virtual bool SetTextParameter(FFUInt32 index, const char* text);
    virtual bool GetFloatParameter(FFUInt32 index, float* value) const;
    virtual const char* GetTextParameter(FFUInt32 index) const;
    // The value printed with "%f" into this instance's 16-byte buffer, valid until the next call.
    virtual const char* GetParameterDisplay(FFUInt32 index) const;

    virtual void SetTime(double seconds) { hostTime_ = seconds; }
    virtual void SetBeatInfo(float bpm, float barPhase) { beat_ = {bpm, barPhase}; }
    virtual void SetHostInfo(const char* name, const char* version);
    virtual void SetSampleRate(FFUInt32 sampleRate) { sampleRate_ = sampleRate; }
    virtual void OnBeforeParamEvents() {}

    virtual FFUInt32 GetInputStatus(FFUInt32 index) const;
    virtual FFResult Connect();
    virtual FFResult Disconnect();
    virtual void Resize(const FFGLViewportStruct& viewport) { viewport_ = viewport; }

    bool IsConnected() const { return connected_; }
    const FFGLViewportStruct& GetViewport() const { return viewport_; }
    double GetHostTime() const { return hostTime_; }
    const HostBeat& GetBeat() const { return beat_; }
    FFUInt32 GetSampleRate() const { return sampleRate_; }
    const std::string& GetHostName() const { return hostName_; }
    const std::string& GetHostVersion() const { return hostVersion_; }

protected:
    void StoreViewport(const FFGLViewportStruct& viewport) { viewport_ = viewport; }

private:
    FFGLViewportStruct viewport_ = {0, 0, 0, 0};
    double hostTime_ = 0.0;
    HostBeat beat_;
    FFUInt32 sampleRate_ = 0;
    std::string hostName_;
    std::string hostVersion_;
    bool connected_ = false;
    // Per instance, so two instances asked from two threads never write into each other's text.
    mutable char displayText_[16] = {};
};
