#pragma once
// Identity and capabilities of the plug-in, as the framework reads them at build time.
// ROTANOVA_MAKER_SITE, ROTANOVA_UNIQUE_ID and the version come from the build settings.

#define DISTRHO_PLUGIN_BRAND "Halvorn Sound"
#define DISTRHO_PLUGIN_NAME "Rotanova"
// The LV2 identity (and the prefix of its state keys): hosts store it in their sessions,
// so it never changes, whatever the maker's web address is set to.
#define DISTRHO_PLUGIN_URI "https://halvorn-sound.example/plugins/rotanova"
#define DISTRHO_PLUGIN_CLAP_ID "sound.halvorn.rotanova"

// A build without the editor (ROTANOVA_WITHOUT_UI) leaves hosts their generic editor.
#ifdef ROTANOVA_WITHOUT_UI
#define DISTRHO_PLUGIN_HAS_UI 0
#else
#define DISTRHO_PLUGIN_HAS_UI 1
#endif
#define DISTRHO_PLUGIN_IS_RT_SAFE 1
#define DISTRHO_PLUGIN_IS_SYNTH 1
#define DISTRHO_PLUGIN_NUM_INPUTS 0
#define DISTRHO_PLUGIN_NUM_OUTPUTS 2
#define DISTRHO_PLUGIN_WANT_MIDI_INPUT 1
#define DISTRHO_PLUGIN_WANT_MIDI_OUTPUT 1
#define DISTRHO_PLUGIN_WANT_TIMEPOS 1
#define DISTRHO_PLUGIN_WANT_STATE 1
#define DISTRHO_PLUGIN_WANT_FULL_STATE 1
// The factory programs: the default song and the page's drum and melodic presets.
#define DISTRHO_PLUGIN_WANT_PROGRAMS 1
#define DISTRHO_PLUGIN_WANT_LATENCY 0

// LV2 event buffers (rsz:minimumSize). The editor sends its engine document and its window
// settings right after each other, so both travel in one block: the largest pair the page
// can write is about 71 KB (base64 and event headers included). Hosts such as jalv make the
// buffer exactly this size and drop what does not fit without a word.
#define DISTRHO_PLUGIN_MINIMUM_BUFFER_SIZE 131072

// VST3: one object is component and edit controller, so a program the host picks on the
// controller is the one the processor plays (the framework's separate controller would load
// it into an instance that never processes).
#if defined(DISTRHO_PLUGIN_TARGET_VST3)
#define DISTRHO_PLUGIN_WANT_DIRECT_ACCESS 1
#endif

#define DISTRHO_PLUGIN_VST3_CATEGORIES "Instrument|Generator"
#define DISTRHO_PLUGIN_LV2_CATEGORY "lv2:MIDIPlugin"
#define DISTRHO_PLUGIN_CLAP_FEATURES "instrument", "note-effect"

#define DISTRHO_UI_DEFAULT_WIDTH 1100
#define DISTRHO_UI_DEFAULT_HEIGHT 820
#define DISTRHO_UI_USER_RESIZABLE 1
