#pragma once

// Hears what the keyboard commands did, so that an account of the keyboard (the keyboard record)
// can follow it. Called on the thread that runs the commands, right after the event.
class IKeyboardObserver {
public:
    virtual ~IKeyboardObserver() = default;
    // SelectProfile for profile 0-2 was accepted by the channel.
    virtual void ProfileSelected(int profile) = 0;
    // SetLighting of mode 0-9 was accepted; the state's record of that mode is what was sent.
    virtual void LightingSent(int mode) = 0;
    // FactoryReset was accepted (before the selectors are reset).
    virtual void FactoryResetSent() = 0;
    // A read-back ended and the state's slot tables hold it. answered: every transfer of it
    // succeeded (otherwise the tables are zeros that say nothing about the keyboard).
    virtual void ReadBackDone(bool answered) = 0;
};
