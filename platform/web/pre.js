// Runs before the program, in both web builds.
//
// In a browser page: the program's command line (the packed assets, the player's data folder,
// the settings file), the data folder kept in IndexedDB (filled from it before main starts, and
// copied back after every commit of the record, Module.tilemoorPersist), and settings.toml
// fetched from beside the page when it is there. Storage the browser refuses (private mode, no
// IndexedDB) leaves the folder in the page's memory; the game tells the player once.
//
// Under node: the process's environment is the program's (TILEMOOR_ASSETS and the rest).
Module.preRun = Module.preRun || [];

// What the program asks of the page (platform/web): the shell's hooks where it defines them.
// Leaving the game: the shell's own way (Module.tilemoorQuit), else one step back in the tab's
// history when there is a page before the game.
Module.tilemoorLeave = function () {
    if (typeof Module.tilemoorQuit === 'function') Module.tilemoorQuit();
    else if (typeof window !== 'undefined' && window.history.length > 1) window.history.back();
};
// An address in a new tab that gets no handle on this page.
Module.tilemoorOpen = function (url) {
    if (typeof window !== 'undefined') window.open(url, '_blank', 'noopener');
};
// The share text to the browser's share sheet, else to the clipboard; 0 when it has neither.
Module.tilemoorShare = function (text) {
    if (typeof navigator === 'undefined') return 0;
    if (typeof navigator.share === 'function') {
        navigator.share({text: text}).catch(function () {});
        return 1;
    }
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
        navigator.clipboard.writeText(text).catch(function () {});
        return 1;
    }
    return 0;
};
Module.tilemoorOnline = function () {
    return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
};
// The end of a script run in the live game, for the shell (Module.tilemoorAutomationDone).
Module.tilemoorDone = function (code, message) {
    if (typeof Module.tilemoorAutomationDone === 'function')
        Module.tilemoorAutomationDone(code, message);
};
// Why the browser keeps no record, as a string the program frees, or 0 while it keeps it.
Module.tilemoorRefusal = function () {
    return typeof Module.tilemoorStorageRefused === 'string'
        ? allocateUTF8(Module.tilemoorStorageRefused) : 0;
};
Module.tilemoorPersist = function () {};

if (typeof window === 'undefined') {
    Module.preRun.push(function () {
        Object.assign(ENV, process.env);
    });
} else {
    var tilemoorDataRoot = '/tilemoor';
    var tilemoorSettings = '/settings/settings.toml';
    Module.arguments = ['--assets', '/assets', '--data-dir', tilemoorDataRoot + '/data',
                        '--config', tilemoorSettings];
    // Why the browser keeps no record, or null while it does; and whether it was the quota.
    Module.tilemoorStorageRefused = null;
    Module.tilemoorStorageQuota = false;
    var tilemoorRefuse = function (error) {
        Module.tilemoorStorageRefused = String((error && error.message) || error);
        Module.tilemoorStorageQuota = !!(error && error.name === 'QuotaExceededError');
    };

    Module.preRun.push(function () {
        FS.mkdir(tilemoorDataRoot);
        FS.mkdir('/settings');
        addRunDependency('tilemoor-storage');
        try {
            FS.mount(IDBFS, {}, tilemoorDataRoot);
            FS.syncfs(true, function (error) {
                if (error) tilemoorRefuse(error);
                removeRunDependency('tilemoor-storage');
            });
        } catch (error) {
            tilemoorRefuse(error);
            removeRunDependency('tilemoor-storage');
        }
        // The settings beside the page, when there are any: a missing file means the built-in
        // defaults, which send nothing anywhere.
        addRunDependency('tilemoor-settings');
        var settingsDone = function () { removeRunDependency('tilemoor-settings'); };
        fetch('settings.toml', {cache: 'no-cache'})
            .then(function (answer) { return answer.ok ? answer.text() : ''; })
            .then(function (text) {
                // A settings file is small; anything larger is not one.
                if (text && text.length <= 64 * 1024) FS.writeFile(tilemoorSettings, text);
                settingsDone();
            }, settingsDone);
    });

    // After every commit of the record: the record's own files (the SQLite database and its
    // write-ahead log, the install id) go into IndexedDB in one transaction issued at once, in
    // the same task as the commit, so a tab closed or reloaded right after it keeps it. The rest
    // of the folder (log, reports, cached tuning) follows with a whole copy a little later.
    var tilemoorRecordFile = /^(prefs\.sqlite3(-wal)?|install-id)$/;
    var tilemoorStored = {};  // the record files IndexedDB holds
    var tilemoorFailed = function (error) {
        if (Module.tilemoorStorageRefused !== null) return;
        tilemoorRefuse(error);
        Module.ccall('tilemoor_storage_failed', null, ['string', 'number'],
                     [Module.tilemoorStorageRefused, Module.tilemoorStorageQuota ? 1 : 0]);
    };
    var tilemoorSyncing = false, tilemoorSyncAgain = false, tilemoorSyncTimer = null;
    var tilemoorSyncAll = function () {
        tilemoorSyncTimer = null;
        if (Module.tilemoorStorageRefused !== null) return;
        if (tilemoorSyncing) {
            tilemoorSyncAgain = true;
            return;
        }
        tilemoorSyncing = true;
        FS.syncfs(false, function (error) {
            tilemoorSyncing = false;
            if (error) return tilemoorFailed(error);
            if (tilemoorSyncAgain) {
                tilemoorSyncAgain = false;
                tilemoorSyncAll();
            }
        });
    };
    // A page put in the background may be closed without another word: the whole folder is
    // copied then (the cached tuning and the reports included, which no commit carries).
    document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden' && IDBFS.dbs[tilemoorDataRoot]) tilemoorSyncAll();
    });
    Module.tilemoorPersist = function () {
        if (Module.tilemoorStorageRefused !== null) return;
        if (tilemoorSyncTimer === null) tilemoorSyncTimer = setTimeout(tilemoorSyncAll, 2000);
        var db = IDBFS.dbs[tilemoorDataRoot];
        if (!db) return;  // not opened yet: the whole copy above carries the record
        try {
            var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
            transaction.onerror = function (event) {
                event.preventDefault();
                tilemoorFailed(transaction.error || event.target.error);
            };
            transaction.onabort = function () { tilemoorFailed(transaction.error); };
            var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
            var folder = tilemoorDataRoot + '/data';
            [tilemoorDataRoot, folder].forEach(function (path) {
                var stat = FS.stat(path);
                store.put({'timestamp': stat.mtime, 'mode': stat.mode}, path);
            });
            var present = {};
            FS.readdir(folder).forEach(function (name) {
                if (!tilemoorRecordFile.test(name)) return;
                var path = folder + '/' + name;
                var stat = FS.stat(path);
                if (!FS.isFile(stat.mode)) return;
                present[path] = true;
                tilemoorStored[path] = true;
                store.put({'timestamp': stat.mtime, 'mode': stat.mode,
                           'contents': FS.readFile(path)}, path);
            });
            // A log folded into the database is gone from the folder: so it goes from IndexedDB.
            Object.keys(tilemoorStored).forEach(function (path) {
                if (present[path]) return;
                delete tilemoorStored[path];
                store.delete(path);
            });
        } catch (error) {
            tilemoorFailed(error);
        }
    };
}
