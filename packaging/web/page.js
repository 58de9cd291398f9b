// The page's half of the program in a browser, run before the program starts (emscripten's
// --pre-js): the user's configuration folder kept in the browser's storage (IndexedDB), the
// downloads of "Save data", the notice line and the page shown once the program has ended.
// index.html defines Module with the canvas and the loading bar before this runs.

(function () {
  // The folder of the configuration and the finished tours: $XDG_CONFIG_HOME is unset in a
  // browser, so it is ~/.config/Kelvarium of emscripten's home.
  var USER_FOLDER = '/home/web_user/.config/Kelvarium';
  var refused = false;
  var syncing = false;
  var again = false;

  function refuse(error) {
    if (!refused && typeof console === 'object')
      console.warn('Kelvarium: the browser keeps no data for this page: ' + error);
    refused = true;
  }

  // Copies the folder into IndexedDB; a write during a copy is taken by the next copy.
  function keepUserFiles() {
    if (refused)
      return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error)
        refuse(error);
      else if (again) {
        again = false;
        keepUserFiles();
      }
    });
  }

  function download(path) {
    var blob = new Blob([FS.readFile(path)]);
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = path.split('/').pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  function notice(text) {
    var line = document.getElementById('notice');
    line.querySelector('span').textContent = text;
    line.hidden = false;
  }

  function ended(message, button) {
    document.getElementById('canvas').remove();
    document.getElementById('notice').hidden = true;
    var page = document.getElementById('ended');
    page.querySelector('p').textContent = message;
    page.querySelector('button').textContent = button;
    page.hidden = false;
  }

  Module.kelvarium = {
    keepUserFiles: keepUserFiles,
    storageRefused: function () { return refused; },
    download: download,
    notice: notice,
    ended: ended,
  };

  // Before main: the folder is mounted and filled from the browser's storage. A browser that
  // refuses its storage (a private window) leaves an ordinary folder in memory.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree(USER_FOLDER);
    try {
      FS.mount(IDBFS, {}, USER_FOLDER);
    } catch (error) {
      refuse(error);
      return;
    }
    addRunDependency('kelvarium-user-files');
    FS.syncfs(true, function (error) {
      if (error) {
        refuse(error);
        try {
          FS.unmount(USER_FOLDER);
        } catch (ignored) {
        }
      }
      removeRunDependency('kelvarium-user-files');
    });
  });
})();
