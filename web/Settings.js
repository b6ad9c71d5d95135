// Settings: what the page's controls choose of the command's options.

class Settings {
  strings() {
    return document.querySelector('input[name="strings"]:checked').value;
  }

  luaVersion() {
    return document.getElementById('lua-version').value;
  }
}
