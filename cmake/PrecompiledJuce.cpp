// The translation unit that builds the precompiled JUCE headers the libraries reuse.
