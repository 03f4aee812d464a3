// The page: the choice of program, the courses kept in this browser, and
// the program on its canvas. Each run of a program is a fresh instance of
// its module (vendrall.js, courseutil.js); the newest one holds the course
// folder (/courses, kept in IndexedDB by the web host), and the page adds
// and reads course files through it.
"use strict";

(function () {
  const PROGRAMS = {
    vendrall: { script: "vendrall.js", factory: "createVendrall" },
    courseutil: { script: "courseutil.js", factory: "createCourseutil" },
  };
  const COURSES = "/courses";
  const HOLE_RECORD_BYTES = 602;
  // A name the programs can open: no folders, no control characters.
  const MAX_NAME_BYTES = 200;

  const page = {
    canvas: document.getElementById("canvas"),
    frame: document.getElementById("screen-frame"),
    status: document.getElementById("status"),
    ended: document.getElementById("ended"),
    courseName: document.getElementById("course-name"),
    courseNames: document.getElementById("course-names"),
    courseList: document.getElementById("course-list"),
    noCourses: document.getElementById("no-courses"),
    runEditor: document.getElementById("run-editor"),
    runUtility: document.getElementById("run-utility"),
    openFiles: document.getElementById("open-files"),
  };

  // The instance that holds the course folder, and whether its program runs.
  let store = null;
  let running = false;
  const loadedScripts = {};
  // For the tests and the benchmark: when the last key was taken and the
  // last frame drawn, and how the last program ended.
  const timing = { keyMs: 0, frameMs: 0 };
  let lastEnd = null;

  function say(text) {
    page.status.textContent = text;
  }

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

  // A canvas of its own for each instance: an instance keeps listening to
  // the canvas it was given.
  function freshCanvas() {
    const canvas = document.createElement("canvas");
    canvas.id = "canvas";
    canvas.width = 640;
    canvas.height = 200;
    canvas.tabIndex = 0;
    canvas.setAttribute("aria-label", "The program's screen; it takes the keys while it has the focus");
    const old = page.canvas;
    const context = canvas.getContext("2d", { alpha: false });
    context.drawImage(old, 0, 0);
    old.replaceWith(canvas);
    page.canvas = canvas;
    return canvas;
  }

  async function createInstance(program, canvas) {
    const { script, factory } = PROGRAMS[program];
    await loadScript(script);
    return window[factory]({
      canvas: canvas,
      arguments: [],
      print: (text) => console.log(text),
      printErr: (text) => {
        console.warn(text);
        say(text);
      },
      onTitle: (text) => {
        document.title = text;
      },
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
  }

  async function run(program, args) {
    if (running) return;
    setRunning(true);
    page.ended.hidden = true;
    lastEnd = null;
    try {
      if (store) await store.tarvellHost.flush();
      const instance = await createInstance(program, freshCanvas());
      store = instance;
      say("");
      page.canvas.focus();
      instance.callMain(args);
    } catch (error) {
      say("The program could not start: " + error);
      setRunning(false);
    }
  }

  function programEnded(program, status, textUnread) {
    lastEnd = { program: program, status: status };
    listCourses();
    const done = () => {
      page.ended.hidden = true;
      setRunning(false);
      page.runEditor.focus();
    };
    if (!textUnread) {
      done();
      return;
    }
    // The last words stay on the screen until a key is pressed.
    page.ended.textContent = program + " ended: press a key";
    page.ended.hidden = false;
    page.canvas.focus();
    page.canvas.addEventListener("keydown", function once(event) {
      event.preventDefault();
      page.canvas.removeEventListener("keydown", once);
      done();
    });
  }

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

  function listCourses() {
    const files = courseFiles();
    page.courseList.replaceChildren();
    page.courseNames.replaceChildren();
    for (const file of files) {
      const row = document.createElement("tr");
      const name = document.createElement("td");
      name.textContent = file.name;
      const holes = document.createElement("td");
      holes.textContent = file.bytes % HOLE_RECORD_BYTES === 0 ? String(file.bytes / HOLE_RECORD_BYTES) : "?";
      const bytes = document.createElement("td");
      bytes.textContent = String(file.bytes);
      const action = document.createElement("td");
      const download = document.createElement("button");
      download.type = "button";
      download.textContent = "Download";
      download.dataset.course = file.name;
      download.addEventListener("click", () => downloadCourse(file.name));
      action.appendChild(download);
      row.append(name, holes, bytes, action);
      page.courseList.appendChild(row);
      const option = document.createElement("option");
      option.value = file.name;
      page.courseNames.appendChild(option);
    }
    page.noCourses.hidden = files.length > 0;
  }

  function downloadCourse(name) {
    const bytes = store.FS.readFile(COURSES + "/" + name);
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The name a file from the user's disk is kept under, or null when the
  // programs could not open it by that name.
  function keptName(name) {
    if (typeof name !== "string" || name === "." || name === "..") return null;
    if (/[\u0000-\u001f\u007f/\\]/.test(name)) return null;
    if (new TextEncoder().encode(name).length > MAX_NAME_BYTES) return null;
    return name;
  }

  // Adds files from the user's disk to the course folder. A file takes its
  // name only once it is whole, and a course already kept under that name
  // is replaced only when the user says so.
  async function addFiles(fileList) {
    if (!store) return;
    const added = [];
    for (const file of Array.from(fileList)) {
      const name = keptName(file.name);
      if (name === null) {
        say('"' + file.name + '" is not a name a course can have here; it was not added.');
        continue;
      }
      const path = COURSES + "/" + name;
      const exists = store.FS.analyzePath(path).exists;
      if (exists && !window.confirm('A course named "' + name + '" is kept already. Replace it?')) continue;
      const bytes = new Uint8Array(await file.arrayBuffer());
      const temporary = COURSES + "/.adding-" + Date.now() + "-" + Math.random().toString(36).slice(2);
      try {
        store.FS.writeFile(temporary, bytes);
        store.FS.rename(temporary, path);
        added.push(name);
      } catch (error) {
        if (store.FS.analyzePath(temporary).exists) store.FS.unlink(temporary);
        say('"' + name + '" could not be added: ' + error);
      }
    }
    if (added.length > 0) {
      try {
        await store.tarvellHost.flush();
        say("Added " + added.join(", ") + ".");
      } catch (error) {
        say("The courses could not be kept in this browser: " + error);
      }
    }
    listCourses();
  }

  page.openFiles.addEventListener("change", () => {
    addFiles(page.openFiles.files);
    page.openFiles.value = "";
  });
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

  document.getElementById("editor-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const name = page.courseName.value.trim();
    run("vendrall", name === "" ? [] : [name]);
  });
  page.runUtility.addEventListener("click", () => run("courseutil", []));

  // For the tests and the benchmark.
  window.tarvellPage = {
    ready: null,
    running: () => running,
    lastEnd: () => lastEnd,
    timing: () => Object.assign({}, timing),
    courseFiles: courseFiles,
    readCourse: (name) => Array.from(store.FS.readFile(COURSES + "/" + name)),
    addFiles: addFiles,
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
  })();
})();
