// The game's runtime in a page (linked with --js-library): where the player's files live, and
// the pixel ratio the canvas is drawn at.
//
// The player's files (the campaign's progress) are written by the same code as on the desktop,
// into $XDG_DATA_HOME, which here is a folder kept in the page's IndexedDB. It is read in before
// the game starts; a save's fsync (the desktop's way of making a new version last) sends the
// folder to IndexedDB once the save is over, in one transaction, so the store holds either the
// previous version or the new one. A store that cannot be read gets one line in the console
// and the game starts afresh, as with a damaged progress file.
mergeInto(LibraryManager.library, {
  $HsStorage__deps: ['$FS', '$IDBFS', '$ENV'],
  $HsStorage__postset: 'HsStorage.init();',
  $HsStorage: {
    dir: '/player',
    mount: null,
    writing: false,
    again: false,
    broken: false,
    init: function() {
      ENV['XDG_DATA_HOME'] = HsStorage.dir;
      addOnPreRun(HsStorage.open);
    },
    open: function() {
      FS.mkdirTree(HsStorage.dir);
      try {
        HsStorage.mount = FS.mount(IDBFS, {}, HsStorage.dir).mount;
      } catch (e) {
        HsStorage.give_up('cannot be opened', e);
        return;
      }
      addRunDependency('hs-player-files');
      FS.syncfs(true, function(e) {
        if (!e) return removeRunDependency('hs-player-files');
        HsStorage.give_up('cannot be read', e);
        HsStorage.afresh(function() { removeRunDependency('hs-player-files'); });
      });
    },
    // What came in before the fault is not to be trusted: the folder is emptied and the store
    // made to match, so that the next save is kept. Once the read's transaction is over (a
    // transaction on the same store waits for it), or at once where the store never opened.
    afresh: function(then) {
      const fresh = function() {
        HsStorage.clear(HsStorage.dir);
        FS.syncfs(false, function(e) {
          HsStorage.broken = !!e;  // nothing more is said of a store that cannot be written
          then();
        });
      };
      const db = IDBFS.dbs[HsStorage.dir];
      if (!db) return fresh();
      try {
        const t = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
        t.objectStore(IDBFS.DB_STORE_NAME).count();
        t.oncomplete = t.onerror = t.onabort = fresh;
      } catch (x) {
        fresh();
      }
    },
    give_up: function(what, e) {
      HsStorage.broken = true;
      err('progress: the page\'s storage ' + what + ' (' + (e && (e.message || e.name || e)) +
          '); the campaign starts from level 1');
    },
    clear: function(dir) {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        if (FS.isDir(FS.stat(path).mode)) {
          HsStorage.clear(path);
          FS.rmdir(path);
        } else {
          FS.unlink(path);
        }
      }
    },
    // After the current call into the game returns: a save is a write, an fsync, a rename and
    // the folder's fsync, and only the whole of it is sent.
    persist: function() {
      if (!HsStorage.mount || HsStorage.broken) return;
      if (HsStorage.writing) {
        HsStorage.again = true;
        return;
      }
      HsStorage.writing = true;
      setTimeout(function() {
        FS.syncfs(false, function(e) {
          HsStorage.writing = false;
          if (e) err('progress: the page\'s storage cannot be written (' + (e.message || e.name || e) + ')');
          if (HsStorage.again) {
            HsStorage.again = false;
            HsStorage.persist();
          }
        });
      }, 0);
    },
  },
  fd_sync__deps: ['$HsStorage'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    const stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine('EBADF') }}};
    if (stream.node && stream.node.mount === HsStorage.mount) HsStorage.persist();
    return 0;
  },

  // A phone's screen has two to four pixels per CSS pixel; drawing the UI at two is as sharp
  // to the eye, and the 3D scene's own scale follows the frame time (SceneScale).
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function() {
    const ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, Module['maxPixelRatio'] || 2);
  },
});
