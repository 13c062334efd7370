# Sourced by the LV2 bundle checks. lv2info_of_bundle BUNDLE sets `uri` (the plug-in's
# URI, from the bundle's manifest) and `info` (what lv2info (lilv-utils) says of it),
# or fails the check when lv2info does not know the plug-in. lv2info finds plug-ins on
# LV2_PATH: it is given a folder that holds only this bundle.
lv2info_of_bundle() {
    local bundle=$1 folder
    folder=$(mktemp -d)
    ln -s "$(cd "$bundle" && pwd)" "$folder/$(basename "$bundle")"
    uri=$(sed -n 's/^<\([^>]*\)>.*/\1/p' "$bundle/manifest.ttl" | grep -v '#' | head -n 1)
    info=$(LV2_PATH="$folder" lv2info "$uri" 2>&1)
    local status=$?
    rm -rf "$folder"
    if [ $status -ne 0 ]; then
        echo "FAIL: lv2info does not know $uri"
        echo "$info"
        exit 1
    fi
}
