#pragma once

#include "device/CommandReports.h"
#include "notify/Subject.h"
#include "platform/Band.h"
#include "platform/ResultCodes.h"

namespace korvo {

// A radio that observers can follow: the radio state and the operations
// every radio offers, from Open to Tune.
class CRadioDevice : public CSubject {
public:
    virtual HResult Open() = 0;
    virtual void Close() = 0;
    virtual void SetFrequency(int kHz) = 0;
    virtual void SetBandAndFrequency(Band band, int kHz) = 0;
    virtual int GetFrequency() = 0;
    virtual void SetFineTune(int kHz) = 0;
    virtual void SetBand(Band band) = 0;
    virtual Band GetBand() = 0;
    virtual void SetAuxFlag() = 0;
    virtual void ClearAuxFlag() = 0;
    virtual bool GetAuxFlag() = 0;
    virtual void SetSearchThreshold(int threshold) = 0;
    virtual int GetSearchThreshold() = 0;
    virtual void SeekUp() = 0;
    virtual void SeekDown() = 0;
    virtual HResult Tune() = 0;

    int GetSearchMode() const { return searchMode_; }
    int GetFineTune() const { return fineTune_; }

protected:
    TuneState CurrentTuneState() const
    {
        return TuneState{frequency_, band_, searchMode_, auxFlag_, searchThreshold_, fineTune_};
    }

    // Radio state; written on the UI thread only (status reports are applied
    // there too).
    int frequency_ = 0; // kHz
    int searchMode_ = kSearchIdle;
    bool auxFlag_ = false;
    Band band_ = kBandFM;
    int searchThreshold_ = 1;
    int fineTune_ = 0; // kHz
};

} // namespace korvo
