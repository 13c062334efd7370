/*
 * Tables of C function pointers through which a host lists the plug-in's presets and loads one.
 * The host takes the discovery factory from the plug-in's entry and has it create a provider
 * around the host's indexer. The provider's init declares locations to that indexer, and its
 * get_metadata then reports a location's presets to a receiver. The kind, location and load key of
 * a preset come back through from_location on a plug-in instance. Host and plug-in are compiled
 * apart, so the order and types of the members are a binary contract.
 */
#pragma once
// CLAP 1.2's preset discovery factory and preset-load extension, declared here because the
// CLAP headers DPF 1.6 ships (1.1) have neither. The layouts and identifiers are those of
// the CLAP interface; only what Rotanova and its tests use is named.

#include "clap/entry.h"
#include "clap/host.h"
#include "clap/plugin.h"

#include <cstdint>

extern "C" {

// Compared by text, never by address: each source file that includes this header has its own copy.
// The entry answers both identifiers with the same factory.
static const char kClapPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
static const char kClapPresetDiscoveryFactoryIdCompat[] = "clap.preset-discovery-factory/draft-2";
// The plug-in answers either identifier with one table; when it looks for the host's side, it asks
// for this one first and the draft second.
static const char kClapExtPresetLoad[] = "clap.preset-load/2";
static const char kClapExtPresetLoadCompat[] = "clap.preset-load.draft/2";

enum : uint32_t {
    kClapPresetLocationFile = 0,
    kClapPresetLocationPlugin = 1, // the presets are inside the plug-in; the location is null
};
// A bit rather than a number, so further flags could be joined to it with |.
enum : uint32_t { kClapPresetIsFactoryContent = 1u << 0 };

typedef uint64_t clap_timestamp_t;

typedef struct clap_universal_plugin_id {
    const char* abi;
    const char* id;
} clap_universal_plugin_id_t;

// Implemented by the host and stateful: begin_preset opens a preset, and the calls after it
// describe that one until the next begin_preset. When begin_preset returns false, the provider
// stops listing.
typedef struct clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    void(CLAP_ABI* on_error)(const struct clap_preset_discovery_metadata_receiver*, int32_t os_error,
                             const char* message);
    // The provider builds load_key afresh for each preset and drops it before the next, so the
    // receiver has to copy what it keeps.
    bool(CLAP_ABI* begin_preset)(const struct clap_preset_discovery_metadata_receiver*, const char* name,
                                 const char* load_key);
    void(CLAP_ABI* add_plugin_id)(const struct clap_preset_discovery_metadata_receiver*,
                                  const clap_universal_plugin_id_t*);
    void(CLAP_ABI* set_soundpack_id)(const struct clap_preset_discovery_metadata_receiver*, const char* soundpack_id);
    void(CLAP_ABI* set_flags)(const struct clap_preset_discovery_metadata_receiver*, uint32_t flags);
    void(CLAP_ABI* add_creator)(const struct clap_preset_discovery_metadata_receiver*, const char* creator);
    void(CLAP_ABI* set_description)(const struct clap_preset_discovery_metadata_receiver*, const char* description);
    void(CLAP_ABI* set_timestamps)(const struct clap_preset_discovery_metadata_receiver*, clap_timestamp_t created,
                                   clap_timestamp_t modified);
    void(CLAP_ABI* add_feature)(const struct clap_preset_discovery_metadata_receiver*, const char* feature);
    void(CLAP_ABI* add_extra_info)(const struct clap_preset_discovery_metadata_receiver*, const char* key,
                                   const char* value);
} clap_preset_discovery_metadata_receiver_t;

typedef struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;
    const char* file_extension;
} clap_preset_discovery_filetype_t;

// For presets inside the plug-in, location is null and kind alone says where they are.
typedef struct clap_preset_discovery_location {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
} clap_preset_discovery_location_t;

typedef struct clap_preset_discovery_soundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp_t release_timestamp;
} clap_preset_discovery_soundpack_t;

typedef struct clap_preset_discovery_provider_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
} clap_preset_discovery_provider_descriptor_t;

// provider_data carries the indexer from create to init. destroy frees the record itself, so
// nothing may use it afterwards.
typedef struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    bool(CLAP_ABI* init)(const struct clap_preset_discovery_provider*);
    void(CLAP_ABI* destroy)(const struct clap_preset_discovery_provider*);
    bool(CLAP_ABI* get_metadata)(const struct clap_preset_discovery_provider*, uint32_t location_kind,
                                 const char* location, const clap_preset_discovery_metadata_receiver_t*);
    const void*(CLAP_ABI* get_extension)(const struct clap_preset_discovery_provider*, const char* extension_id);
} clap_preset_discovery_provider_t;

typedef struct clap_preset_discovery_indexer {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    // The plug-in declares no file types, but without this slot declare_location would be looked
    // up one pointer too early.
    bool(CLAP_ABI* declare_filetype)(const struct clap_preset_discovery_indexer*,
                                     const clap_preset_discovery_filetype_t*);
    bool(CLAP_ABI* declare_location)(const struct clap_preset_discovery_indexer*,
                                     const clap_preset_discovery_location_t*);
    bool(CLAP_ABI* declare_soundpack)(const struct clap_preset_discovery_indexer*,
                                      const clap_preset_discovery_soundpack_t*);
    const void*(CLAP_ABI* get_extension)(const struct clap_preset_discovery_indexer*, const char* extension_id);
} clap_preset_discovery_indexer_t;

// Indexes run from 0 to count - 1, and get_descriptor gives null past them. create gives null for
// an unknown provider_id; otherwise the caller holds the provider until it calls destroy.
typedef struct clap_preset_discovery_factory {
    uint32_t(CLAP_ABI* count)(const struct clap_preset_discovery_factory*);
    const clap_preset_discovery_provider_descriptor_t*(CLAP_ABI* get_descriptor)(
        const struct clap_preset_discovery_factory*, uint32_t index);
    const clap_preset_discovery_provider_t*(CLAP_ABI* create)(const struct clap_preset_discovery_factory*,
                                                              const clap_preset_discovery_indexer_t*,
                                                              const char* provider_id);
} clap_preset_discovery_factory_t;

// With 20 programs, load key "12" picks index 12, while "20", "+1" and "12a" make from_location
// return false.
typedef struct clap_plugin_preset_load {
    bool(CLAP_ABI* from_location)(const clap_plugin_t*, uint32_t location_kind, const char* location,
                                  const char* load_key);
} clap_plugin_preset_load_t;

// Both calls repeat the arguments of from_location, so the host can tell which request is
// answered; loaded comes only after the state has been taken over.
typedef struct clap_host_preset_load {
    void(CLAP_ABI* on_error)(const clap_host_t*, uint32_t location_kind, const char* location, const char* load_key,
                             int32_t os_error, const char* message);
    void(CLAP_ABI* loaded)(const clap_host_t*, uint32_t location_kind, const char* location, const char* load_key);
} clap_host_preset_load_t;

} // extern "C"
