// HostPaths: the module's paths, all in one POSIX-like namespace, and the host's own, Windows' drive letters and shares included.
'use strict';

// On Windows a host path is "C:\scripts\a.lua", "C:/x", "\\server\share\a"
// or relative with either separator; the module sees "/C:/scripts/a.lua",
// "/C:/x", "/UNC/server/share/a" and "sub/a.lua", so that its own path rules
// (a folder's parent up to the root, a path relative to another) hold
// unchanged. Elsewhere the two are the same.

const Unc = '/UNC/';

function toModule(hostPath, platform = process.platform) {
  if (platform !== 'win32') return hostPath;
  const slashed = hostPath.replace(/\\/g, '/');
  if (/^\/\/[^/]/.test(slashed)) return Unc + slashed.slice(2);
  if (/^[A-Za-z]:\//.test(slashed) || /^[A-Za-z]:$/.test(slashed)) return `/${slashed[0].toUpperCase()}${slashed.slice(1)}`;
  return slashed;
}

function toHost(modulePath, platform = process.platform) {
  if (platform !== 'win32') return modulePath;
  if (modulePath.startsWith(Unc)) return `\\\\${modulePath.slice(Unc.length).replace(/\//g, '\\')}`;
  const drive = /^\/([A-Za-z]:)(\/.*)?$/.exec(modulePath);
  if (drive) return `${drive[1]}${(drive[2] ?? '/').replace(/\//g, '\\')}`;
  return modulePath.replace(/\//g, '\\');
}

// An argument as the module is to see it: a path on its own, or an option's
// value after "=", in the module's spelling; anything else as it is.
function argumentToModule(arg, platform = process.platform) {
  if (platform !== 'win32') return arg;
  const looksLikePath = (text) => /^([A-Za-z]:[\\/]|\\\\|[^-].*\\)/.test(text);
  const option = /^(--[A-Za-z-]+=|-o)(.+)$/.exec(arg);
  if (option && looksLikePath(option[2])) return option[1] + toModule(option[2], platform);
  return looksLikePath(arg) ? toModule(arg, platform) : arg;
}

module.exports = { toModule, toHost, argumentToModule };
