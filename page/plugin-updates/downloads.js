// What the version dialog downloads, and how to install it, for the system the plug-in runs
// on: the native side names it in window.rotanovaPlatform ("linux", "windows"). Without a
// name the dialog offers the Windows download.

export function downloadFor(platform, { displayName, listName, productId, version }) {
  if (platform === 'linux') {
    const file = `${listName}-${version}-Linux-x86_64.tar.gz`;
    const deb = `${productId}_${version}_amd64.deb`;
    return {
      file,
      text: `Your browser downloads ${file}. Save your project and close your DAW, unpack the archive and run its install.sh (or install the Debian package ${deb} instead). Then open your DAW again.`,
      title: `Installing ${displayName} ${version}`,
    };
  }
  const file = `${listName}-${version}-Windows.zip`;
  return {
    file,
    text: `Your browser downloads ${file}. Save your project and close your DAW, unpack the zip and replace your ${listName}.vst3 folder with the new one (usually C:\\Program Files\\Common Files\\VST3). Then open your DAW again.`,
    title: `Installing ${displayName} ${version}`,
  };
}
