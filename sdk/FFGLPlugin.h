// One plug-in instance as the host sees it: the state the host hands over (viewport, time,
// tempo, host identity) and the operations behind the instance function codes.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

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

    // Parameter values by index; false or null for a bad index or value. Hosts may set values from
    // their UI thread while a frame runs on their render thread, so every value is read and written
    // through these, under one lock per instance.
    bool SetFloatParameter(FFUInt32 index, float value);
    bool SetTextParameter(FFUInt32 index, const char* text);
    bool GetFloatParameter(FFUInt32 index, float* value) const;
    // A copy of the text in the calling thread's own buffer of this instance, valid until the same
    // thread asks this instance again: another thread's set can never free what the host reads.
    const char* GetTextParameter(FFUInt32 index) const;
    // The value printed with "%f" into the calling thread's own 16-byte buffer of this instance,
    // valid until the same thread asks this instance again.
    const char* GetParameterDisplay(FFUInt32 index) const;
    bool SetOptionValue(FFUInt32 index, FFUInt32 element, float value);

    // Change notifications for the host (code 46): the number of parameters with pending events,
    // and up to `capacity` of them written and cleared, returning how many.
    FFUInt32 CountPendingEvents() const;
    FFUInt32 TakePendingEvents(ParamEventStruct* events, FFUInt32 capacity);

    // Every parameter's value at one instant, one entry per parameter (0 for text ones): a frame
    // reads this instead of the live values, so it never mixes values from before and after a set.
    void SnapshotValues(std::vector<float>& values) const;
    // Releases the event parameters `seen` held pressed, once their frame has used them.
    void ReleaseEvents(const std::vector<float>& seen);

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

    // What codes 7 and 9 hand back lives here until the same thread asks again: one set per thread,
    // so two threads never write into the text the other is reading.
    struct ThreadAnswers {
        char display[16] = {};
        std::string text;
    };
    ThreadAnswers& AnswersOfThisThread() const;

    mutable std::mutex valuesMutex_;
    mutable std::unordered_map<std::thread::id, ThreadAnswers> answers_;
};
