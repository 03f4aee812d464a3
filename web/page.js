// The page: the choice of program, the courses kept in this browser, and
// the program on its canvas. Each run of a program is a fresh instance of
// its module (vendrall.js, courseutil.js); the newest one holds the course
// folder (/courses, kept in IndexedDB by the web host), and the page adds,
// renames, removes and reads course files through it.
"use strict";

(function () {
  const PROGRAMS = {
    vendrall: { script: "vendrall.js", wasm: "vendrall.wasm", factory: "createVendrall" },
    courseutil: { script: "courseutil.js", wasm: "courseutil.wasm", factory: "createCourseutil" },
  };
  const COURSES = "/courses";
  const PAGE_TITLE = document.title;
  const HOLE_RECORD_BYTES = 602;
  // The most holes a program counts in a course (a signed 16-bit count).
  const MAX_HOLES = 32767;
  const MAX_COURSE_BYTES = MAX_HOLES * HOLE_RECORD_BYTES;
  // A name the programs take: at most 79 bytes (their 80-byte buffers).
  const MAX_NAME_BYTES = 79;
  // The screen's width in pixels: the page never shows it on fewer
  // device pixels.
  const SCREEN_PX = 640;

  const page = {
    canvas: document.getElementById("canvas"),
    frame: document.getElementById("screen-frame"),
    overlay: document.getElementById("screen-overlay"),
    cursor: document.getElementById("screen-cursor"),
    narrowNote: document.getElementById("narrow-note"),
    shownDocument: document.getElementById("shown-document"),
    unsavedMark: document.getElementById("unsaved-mark"),
    status: document.getElementById("status"),
    ended: document.getElementById("ended"),
    courseName: document.getElementById("course-name"),
    courseNames: document.getElementById("course-names"),
    courseList: document.getElementById("course-list"),
    noCourses: document.getElementById("no-courses"),
    runEditor: document.getElementById("run-editor"),
    runUtility: document.getElementById("run-utility"),
    openFiles: document.getElementById("open-files"),
    openFilesButton: document.getElementById("open-files-button"),
    downloadAll: document.getElementById("download-all"),
    keyBar: document.getElementById("key-bar"),
    keyShift: document.getElementById("key-shift"),
    typeForm: document.getElementById("type-form"),
    typeText: document.getElementById("type-text"),
  };

  // The instance that holds the course folder, and whether its program runs.
  let store = null;
  let running = false;
  // Whether the running program's document has changes not in its file.
  let unsaved = false;
  // The last words of an ended program wait on the screen for a key.
  let endedWordsShown = false;
  const loadedScripts = {};
  const compiledPrograms = {};
  // For the tests and the benchmark: when the last key was taken and the
  // last frame drawn, and how the last program ended.
  const timing = { keyMs: 0, frameMs: 0 };
  let lastEnd = null;

  // The page's message: it stays until the next action says another.
  function say(text) {
    page.status.textContent = text;
  }

  // ---- The programs ----

  function loadScript(src) {
    if (!loadedScripts[src]) {
      loadedScripts[src] = new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = src;
        script.onload = resolve;
        script.onerror = () => reject(new Error("cannot load " + src));
        document.head.appendChild(script);
      });
    }
    return loadedScripts[src];
  }

  // Each program's WebAssembly is fetched and compiled once; every
  // instance of it is made from that.
  function compiledProgram(program) {
    const { wasm } = PROGRAMS[program];
    if (!compiledPrograms[wasm]) {
      compiledPrograms[wasm] = fetch(wasm).then((response) => {
        if (!response.ok) throw new Error("cannot load " + wasm);
        // Compiled while it arrives, where the server names its type.
        if (WebAssembly.compileStreaming && response.headers.get("Content-Type") === "application/wasm")
          return WebAssembly.compileStreaming(response);
        return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
      });
      compiledPrograms[wasm].catch(() => delete compiledPrograms[wasm]);
    }
    return compiledPrograms[wasm];
  }

  // A canvas of its own for each instance: an instance keeps listening to
  // the canvas it was given.
  function freshCanvas() {
    const canvas = document.createElement("canvas");
    canvas.id = "canvas";
    canvas.width = 640;
    canvas.height = 200;
    canvas.tabIndex = -1;
    canvas.setAttribute("aria-label", page.canvas.getAttribute("aria-label"));
    const old = page.canvas;
    const context = canvas.getContext("2d", { alpha: false });
    context.drawImage(old, 0, 0);
    old.replaceWith(canvas);
    page.canvas = canvas;
    watchScreenFocus(canvas);
    return canvas;
  }

  async function createInstance(program, canvas) {
    const { script, factory } = PROGRAMS[program];
    const [, compiled] = await Promise.all([loadScript(script), compiledProgram(program)]);
    return window[factory]({
      canvas: canvas,
      arguments: [],
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => {
        console.warn(text);
        say(text);
      },
      onTitle: (text) => showTitle(text),
      onCursor: (visible, column, row) => showCursor({ visible, column, row }),
      onUnsaved: (value) => setUnsaved(value),
      onLeaveScreen: () => leaveScreen(),
      onKeyTaken: (ms) => {
        timing.keyMs = ms;
      },
      onFrame: (ms) => {
        timing.frameMs = ms;
      },
      onFilesStored: () => listCourses(),
      onScreenText: showScreenText,
      // A program that stops on a fault leaves the page usable.
      onAbort: (what) => {
        say(program + " stopped: " + what);
        setRunning(false);
        showTitle(null);
      },
      onEnded: (status, textUnread) => programEnded(program, status, textUnread),
    });
  }

  // The screen's words for screen readers: all of them as the canvas's
  // description, and the program's questions and messages in a polite live
  // region, which announces each change once.
  function showScreenText(words, spoken) {
    const description = document.getElementById("screen-text");
    const live = document.getElementById("screen-words");
    description.textContent = words;
    page.canvas.setAttribute("aria-describedby", "screen-text");
    if (live.textContent !== spoken) live.textContent = spoken;
  }

  function setRunning(value) {
    running = value;
    page.runEditor.disabled = value;
    page.runUtility.disabled = value;
    page.courseName.disabled = value;
    document.body.classList.toggle("running", value);
    showOverlay();
  }

  // The program's title on the page and above the screen; null: the
  // page's own, once no program runs.
  function showTitle(text) {
    document.title = text === null ? PAGE_TITLE : text;
    page.shownDocument.textContent = text === null ? "" : text;
    if (text === null) setUnsaved(false);
  }

  function setUnsaved(value) {
    unsaved = value;
    page.unsavedMark.hidden = !value;
  }

  async function run(program, args) {
    if (running) return;
    dismissEndedWords();
    setRunning(true);
    page.ended.hidden = true;
    lastEnd = null;
    say("");
    try {
      if (store) await store.tarvellHost.flush();
      const instance = await createInstance(program, freshCanvas());
      if (store) store.tarvellHost.release();
      store = instance;
      giveScreenTheKeys();
      instance.callMain(args);
    } catch (error) {
      say("The program could not start: " + error);
      setRunning(false);
    }
  }

  function programEnded(program, status, textUnread) {
    lastEnd = { program: program, status: status };
    setUnsaved(false);
    setRunning(false);
    listCourses();
    if (!textUnread) {
      showTitle(null);
      if (page.canvas === document.activeElement) page.runEditor.focus();
      return;
    }
    // The last words stay on the screen until a key is pressed there, or
    // until the page is used otherwise; the buttons work at once.
    endedWordsShown = true;
    page.ended.textContent = program + " ended: press a key";
    page.ended.hidden = false;
    showOverlay();
  }

  function dismissEndedWords() {
    if (!endedWordsShown) return;
    endedWordsShown = false;
    page.ended.hidden = true;
    showTitle(null);
  }

  // ---- The screen's focus ----

  // The overlay says how to give the screen the keys whenever a program
  // (or its last words) is there and the screen does not have them.
  function showOverlay() {
    const wanted = (running || endedWordsShown) && document.activeElement !== page.canvas;
    page.overlay.hidden = !wanted;
  }

  // The screen gets the keys and comes whole into view, in its frame,
  // with the least scrolling (none when it is in view already): focus
  // alone would scroll it to the middle of the window, the page's heading
  // off the top.
  function giveScreenTheKeys() {
    page.canvas.focus({ preventScroll: true });
    page.frame.scrollIntoView({ block: "nearest", inline: "nearest" });
    showOverlay();
  }

  function leaveScreen() {
    showOverlay();
    page.overlay.hidden = false;
    page.overlay.focus();
  }

  function watchScreenFocus(canvas) {
    canvas.addEventListener("focus", showOverlay);
    canvas.addEventListener("blur", () => setTimeout(showOverlay, 0));
    canvas.addEventListener("keydown", (event) => {
      if (running || !endedWordsShown) return;
      event.preventDefault();
      dismissEndedWords();
      page.runEditor.focus();
    });
  }

  page.overlay.addEventListener("click", giveScreenTheKeys);
  page.overlay.addEventListener("mousedown", (event) => event.preventDefault());
  watchScreenFocus(page.canvas);

  // ---- The console cursor ----

  // The cursor's block, drawn on a canvas of the screen's pixels over the
  // screen, so that it covers exactly the device pixels of its cell; it
  // blinks by itself (page.css).
  let cursor = { visible: false, column: 0, row: 0 };
  const CELL_PX = 8;
  const cursorContext = page.cursor.getContext("2d");

  function showCursor(value) {
    const changed = value.column !== cursor.column || value.row !== cursor.row || value.visible !== cursor.visible;
    cursor = value;
    const shown = cursor.visible && cursor.column >= 0 && cursor.column < 80 && cursor.row >= 0 && cursor.row < 25;
    page.cursor.hidden = !shown;
    if (!shown || !changed) return;
    cursorContext.clearRect(0, 0, 640, 200);
    cursorContext.fillStyle = "#fff";
    cursorContext.fillRect(cursor.column * CELL_PX, cursor.row * CELL_PX, CELL_PX, CELL_PX);
    // A cursor that moves or comes back starts its blink anew, lit.
    page.cursor.style.animation = "none";
    void page.cursor.offsetWidth;
    page.cursor.style.animation = "";
  }

  // ---- The screen's size ----

  // The screen is never drawn on fewer device pixels than it has: its
  // least width follows the device's pixel ratio (which changes as the
  // page is zoomed), and a narrower window scrolls it sideways.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    document.documentElement.style.setProperty("--screen-min-width", SCREEN_PX / ratio + "px");
    page.narrowNote.hidden = page.frame.scrollWidth <= page.frame.clientWidth + 1;
  }
  window.addEventListener("resize", fitScreen);
  fitScreen();

  // ---- Touch: the key bar ----

  // Where there is no keyboard (a coarse pointer, or once a touch is
  // seen), the keys the programs use are buttons under the screen.
  function useTouch() {
    if (document.body.classList.contains("touch")) return;
    document.body.classList.add("touch");
    page.keyBar.hidden = false;
    showOverlay();
    fitScreen();
  }
  if (window.matchMedia && window.matchMedia("(pointer: coarse)").matches) useTouch();
  window.addEventListener("touchstart", useTouch, { passive: true, once: true });

  let shiftHeld = false;

  function sendKey(code, key, shift) {
    if (!store || !running) {
      if (endedWordsShown) dismissEndedWords();
      return;
    }
    store.tarvellHost.sendKey(code, key, true, shift);
    store.tarvellHost.sendKey(code, key, false, shift);
  }

  // The code of the key that types a character on a US layout, and
  // whether it takes Shift.
  function keyOfCharacter(character) {
    if (/^[a-z]$/.test(character)) return { code: "Key" + character.toUpperCase(), shift: false };
    if (/^[A-Z]$/.test(character)) return { code: "Key" + character, shift: true };
    if (/^[0-9]$/.test(character)) return { code: "Digit" + character, shift: false };
    const named = { ".": "Period", "-": "Minus", " ": "Space", "/": "Slash", ",": "Comma", ";": "Semicolon" };
    if (named[character]) return { code: named[character], shift: false };
    const shifted = { _: "Minus", "*": "Digit8", "!": "Digit1", "+": "Equal", ":": "Semicolon" };
    if (shifted[character]) return { code: shifted[character], shift: true };
    return { code: "", shift: false };
  }

  page.keyBar.addEventListener("click", (event) => {
    const button = event.target.closest("button[data-code]");
    if (!button) return;
    sendKey(button.dataset.code, button.dataset.key, shiftHeld);
  });
  page.keyShift.addEventListener("click", () => {
    shiftHeld = !shiftHeld;
    page.keyShift.setAttribute("aria-pressed", String(shiftHeld));
    if (store && running) store.tarvellHost.sendKey("ShiftLeft", "Shift", shiftHeld, shiftHeld);
  });
  page.typeForm.addEventListener("submit", (event) => {
    event.preventDefault();
    for (const character of page.typeText.value) {
      const { code, shift } = keyOfCharacter(character);
      sendKey(code, character, shift || shiftHeld);
    }
    page.typeText.value = "";
  });

  // ---- The courses ----

  function courseFiles() {
    if (!store) return [];
    const files = [];
    for (const name of store.FS.readdir(COURSES)) {
      if (name === "." || name === "..") continue;
      const stat = store.FS.stat(COURSES + "/" + name);
      if (store.FS.isFile(stat.mode)) files.push({ name: name, bytes: stat.size });
    }
    return files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }

  function courseButton(text, name, action) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = text;
    button.dataset.course = name;
    button.dataset.action = text.toLowerCase();
    button.setAttribute("aria-label", text + " " + name);
    button.addEventListener("click", () => action(name));
    return button;
  }

  function listCourses() {
    const files = courseFiles();
    const focused = document.activeElement;
    const focusedAction = focused && focused.dataset ? [focused.dataset.action, focused.dataset.course] : null;
    page.courseList.replaceChildren();
    page.courseNames.replaceChildren();
    for (const file of files) {
      const item = document.createElement("li");
      const name = document.createElement("span");
      name.className = "course-name";
      name.textContent = file.name;
      name.title = file.name;
      const facts = document.createElement("span");
      facts.className = "course-facts";
      const holes = file.bytes % HOLE_RECORD_BYTES === 0 ? file.bytes / HOLE_RECORD_BYTES : "?";
      facts.textContent = holes + (holes === 1 ? " hole, " : " holes, ") + file.bytes + " bytes";
      const actions = document.createElement("span");
      actions.className = "course-actions";
      actions.append(
        courseButton("Download", file.name, downloadCourse),
        courseButton("Rename", file.name, renameCourse),
        courseButton("Delete", file.name, deleteCourse),
      );
      item.append(name, facts, actions);
      page.courseList.appendChild(item);
      const option = document.createElement("option");
      option.value = file.name;
      page.courseNames.appendChild(option);
    }
    page.noCourses.hidden = files.length > 0;
    page.downloadAll.disabled = files.length === 0;
    // The list is made again; the focus stays on the button it was on.
    if (focusedAction && focusedAction[1] !== undefined) {
      for (const button of page.courseList.querySelectorAll("button")) {
        if (button.dataset.action === focusedAction[0] && button.dataset.course === focusedAction[1]) button.focus();
      }
    }
  }

  function saveToDisk(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The course as stored, with every tab's changes in it.
  async function downloadCourse(name) {
    dismissEndedWords();
    try {
      const bytes = await store.tarvellHost.readStored(name);
      if (bytes === null) {
        say('"' + name + '" is no longer kept in this browser.');
        listCourses();
        return;
      }
      saveToDisk(bytes, name);
    } catch (error) {
      say('"' + name + '" could not be read: ' + error);
    }
  }

  async function downloadAllCourses() {
    dismissEndedWords();
    const files = [];
    try {
      await store.tarvellHost.flush();
      for (const file of courseFiles()) {
        const bytes = await store.tarvellHost.readStored(file.name);
        if (bytes !== null) files.push({ name: file.name, bytes });
      }
    } catch (error) {
      say("The courses could not be read: " + error);
      return;
    }
    if (files.length === 0) return;
    saveToDisk(zipOfFiles(files, new Date()), "courses.zip");
    say("Downloading " + files.length + (files.length === 1 ? " course" : " courses") + " as courses.zip.");
  }

  // Why a name cannot be a course's here, or null when the programs can
  // open a file of that name.
  function nameProblem(name) {
    if (name === "") return "a course needs a name";
    if (name === "." || name === "..") return "it names a folder";
    if (/[/\\]/.test(name)) return "it has a / or \\ in it, which the programs read as a folder";
    if (/[\u0000-\u001f\u007f]/.test(name)) return "it has a control character in it";
    const bytes = new TextEncoder().encode(name).length;
    if (bytes > MAX_NAME_BYTES) return "it is " + bytes + " bytes long, and the programs take at most " + MAX_NAME_BYTES;
    return null;
  }

  // Why a file's bytes are not a course the programs read, or null.
  function contentProblem(bytes) {
    if (bytes === 0) return "it is empty; a course holds at least one hole of " + HOLE_RECORD_BYTES + " bytes";
    if (bytes % HOLE_RECORD_BYTES !== 0)
      return "its " + bytes + " bytes are not a whole number of holes of " + HOLE_RECORD_BYTES + " bytes";
    if (bytes > MAX_COURSE_BYTES)
      return "it has " + bytes / HOLE_RECORD_BYTES + " holes, more than the " + MAX_HOLES + " the programs read";
    return null;
  }

  function courseKept(name) {
    return store.FS.analyzePath(COURSES + "/" + name).exists;
  }

  async function keepChanges(what) {
    try {
      await store.tarvellHost.flush();
      return true;
    } catch (error) {
      say(what + " could not be kept in this browser: " + error);
      return false;
    } finally {
      listCourses();
    }
  }

  async function deleteCourse(name) {
    dismissEndedWords();
    say("");
    if (!window.confirm('Delete the course "' + name + '" from this browser? This cannot be undone.')) return;
    try {
      store.FS.unlink(COURSES + "/" + name);
    } catch (error) {
      say('"' + name + '" could not be deleted: ' + error);
      listCourses();
      return;
    }
    if (await keepChanges("The deletion of " + name)) say('Deleted "' + name + '".');
  }

  async function renameCourse(name) {
    dismissEndedWords();
    say("");
    const newName = window.prompt('A new name for the course "' + name + '":', name);
    if (newName === null || newName === name) return;
    const problem = nameProblem(newName) || (courseKept(newName) ? "a course of that name is kept already" : null);
    if (problem !== null) {
      say('"' + name + '" was not renamed to "' + newName + '": ' + problem + ".");
      return;
    }
    try {
      store.FS.rename(COURSES + "/" + name, COURSES + "/" + newName);
    } catch (error) {
      say('"' + name + '" could not be renamed: ' + error);
      listCourses();
      return;
    }
    if (await keepChanges("The new name " + newName)) say('Renamed "' + name + '" to "' + newName + '".');
  }

  // Adds files from the user's disk to the course folder, under their
  // names exactly as they are. A file takes its name only once it is
  // whole, and a course already kept under that name is replaced only
  // when the user says so. What was refused, and why, is said with what
  // was added, and stays said until the next action.
  async function addFiles(fileList) {
    if (!store) return;
    dismissEndedWords();
    const added = [];
    const refused = [];
    for (const file of Array.from(fileList)) {
      const name = file.name;
      const problem = nameProblem(name) || contentProblem(file.size);
      if (problem !== null) {
        refused.push('"' + name + '" was not added: ' + problem + ".");
        continue;
      }
      const path = COURSES + "/" + name;
      if (courseKept(name) && !window.confirm('A course named "' + name + '" is kept already. Replace it?')) continue;
      const temporary = COURSES + "/.adding-" + Date.now() + "-" + Math.random().toString(36).slice(2);
      try {
        const bytes = new Uint8Array(await file.arrayBuffer());
        store.FS.writeFile(temporary, bytes);
        store.FS.rename(temporary, path);
        added.push(name);
      } catch (error) {
        if (store.FS.analyzePath(temporary).exists) store.FS.unlink(temporary);
        refused.push('"' + name + '" could not be added: ' + error);
      }
    }
    const said = refused.slice();
    if (added.length > 0 && (await keepChanges("The courses"))) said.unshift("Added " + added.join(", ") + ".");
    if (said.length > 0) say(said.join(" "));
    listCourses();
  }

  // ---- A zip of files, stored as they are (the courses are small) ----

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  function zipOfFiles(files, date) {
    const dosTime = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
    const dosDate = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
    const parts = [];
    const central = [];
    let offset = 0;
    const header = (size) => {
      const bytes = new Uint8Array(size);
      return { bytes, view: new DataView(bytes.buffer) };
    };
    for (const file of files) {
      const name = new TextEncoder().encode(file.name);
      const crc = crc32(file.bytes);
      const local = header(30);
      local.view.setUint32(0, 0x04034b50, true);
      local.view.setUint16(4, 20, true);
      local.view.setUint16(6, 0x0800, true); // the name is UTF-8
      local.view.setUint16(10, dosTime, true);
      local.view.setUint16(12, dosDate, true);
      local.view.setUint32(14, crc, true);
      local.view.setUint32(18, file.bytes.length, true);
      local.view.setUint32(22, file.bytes.length, true);
      local.view.setUint16(26, name.length, true);
      parts.push(local.bytes, name, file.bytes);
      const entry = header(46);
      entry.view.setUint32(0, 0x02014b50, true);
      entry.view.setUint16(4, 20, true);
      entry.view.setUint16(6, 20, true);
      entry.view.setUint16(8, 0x0800, true);
      entry.view.setUint16(12, dosTime, true);
      entry.view.setUint16(14, dosDate, true);
      entry.view.setUint32(16, crc, true);
      entry.view.setUint32(20, file.bytes.length, true);
      entry.view.setUint32(24, file.bytes.length, true);
      entry.view.setUint16(28, name.length, true);
      entry.view.setUint32(42, offset, true);
      central.push(entry.bytes, name);
      offset += 30 + name.length + file.bytes.length;
    }
    const centralSize = central.reduce((sum, part) => sum + part.length, 0);
    const end = header(22);
    end.view.setUint32(0, 0x06054b50, true);
    end.view.setUint16(8, files.length, true);
    end.view.setUint16(10, files.length, true);
    end.view.setUint32(12, centralSize, true);
    end.view.setUint32(16, offset, true);
    return new Blob(parts.concat(central, [end.bytes]));
  }

  // ---- The page's controls ----

  page.openFilesButton.addEventListener("click", () => page.openFiles.click());
  page.openFiles.addEventListener("change", () => {
    addFiles(page.openFiles.files);
    page.openFiles.value = "";
  });
  page.downloadAll.addEventListener("click", downloadAllCourses);
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dropping");
    if (event.dataTransfer && event.dataTransfer.files.length > 0) addFiles(event.dataTransfer.files);
  });

  // The name is the editor's argument exactly as typed (a leading blank
  // is part of a name).
  document.getElementById("editor-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const name = page.courseName.value;
    run("vendrall", name === "" ? [] : [name]);
  });
  page.runUtility.addEventListener("click", () => run("courseutil", []));

  // Unsaved work is asked about before the page goes.
  window.addEventListener("beforeunload", (event) => {
    if (!unsaved) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // Offline: the page's files are kept by its service worker, registered
  // once the page is ready, so that its copying does not slow the start.
  function keepOfflineCopy() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("service_worker.js").catch((error) => console.warn("no offline copy: " + error));
  }

  // For the tests and the benchmark.
  window.tarvellPage = {
    ready: null,
    running: () => running,
    unsaved: () => unsaved,
    cursor: () => Object.assign({}, cursor),
    lastEnd: () => lastEnd,
    timing: () => Object.assign({}, timing),
    courseFiles: courseFiles,
    readCourse: (name) => Array.from(store.FS.readFile(COURSES + "/" + name)),
    readStored: async (name) => {
      const bytes = await store.tarvellHost.readStored(name);
      return bytes === null ? null : Array.from(bytes);
    },
    addFiles: addFiles,
    host: () => store.tarvellHost,
  };

  // The course folder is read before any program runs, to list it.
  window.tarvellPage.ready = (async () => {
    setRunning(true);
    try {
      store = await createInstance("vendrall", document.createElement("canvas"));
      listCourses();
    } catch (error) {
      say("The page could not start: " + error);
    }
    setRunning(false);
    keepOfflineCopy();
  })();
})();
