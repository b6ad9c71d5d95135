;;; lsp-mode.el --- The language server in Emacs 28 with lsp-mode 8, in batch mode  -*- lexical-binding: t -*-

;; lsp-mode as its users configure it: the strings setting given as
;; initialization options, and no section of ours in its own configuration,
;; so that it answers the server's workspace/configuration with [{}]. The
;; fix-all must still write the escapes of UTF-8 strings, as the filter does.
;; Run as: VORNELIK_ENCODE=... VORNELIK_WORK=... emacs --batch -Q -l lsp-mode.el

(require 'package)
;; -Q leaves out the site folders, and with them Debian's elpa-lsp-mode and
;; the libraries it needs.
(setq package-directory-list '("/usr/share/emacs/site-lisp/elpa"))
(package-initialize)
(require 'cl-lib)

(load (expand-file-name "support.el" (file-name-directory load-file-name)) nil t)

;; Set before lsp-mode loads: no other server's client, no prompts, nothing
;; that needs a command loop, and its session file in the test's own folder.
(setq lsp-client-packages nil
      lsp-session-file (expand-file-name "lsp-session" vornelik-work)
      lsp-auto-guess-root nil
      lsp-restart 'ignore
      lsp-keep-workspace-alive nil
      lsp-enable-file-watchers nil
      lsp-enable-suggest-server-download nil
      lsp-diagnostics-provider :none
      lsp-headerline-breadcrumb-enable nil
      lsp-modeline-code-actions-enable nil
      lsp-modeline-diagnostics-enable nil
      lsp-lens-enable nil
      lsp-enable-snippet nil
      lsp-log-io nil)
(require 'lsp-mode)

;; Emacs 28 has no Lua mode of its own; lsp-mode needs only a name for it.
(define-derived-mode vornelik-lua-mode prog-mode "Lua")
(add-to-list 'lsp-language-id-configuration '(vornelik-lua-mode . "lua"))

(lsp-register-client
 (make-lsp-client :new-connection (lsp-stdio-connection (list vornelik-encode "--lsp"))
                  :major-modes '(vornelik-lua-mode)
                  :server-id 'vornelik
                  :initialization-options '(:strings "utf-8")))

(defun vornelik-filtered (text)
  "What `vornelik-encode --lua --strings utf-8' writes for TEXT, decoded as UTF-8."
  (let ((input (make-temp-file "vornelik-input" nil ".lua")))
    (vornelik-write input text)
    (with-temp-buffer
      (let* ((coding-system-for-read 'utf-8-unix)
             (status (call-process vornelik-encode nil (list t nil) nil
                                   "--lua" "--from" "utf-8" "--to" "utf-8" "--strings" "utf-8" input)))
        (delete-file input)
        (vornelik-check (eql status 0) "the filter accepts the text" text)
        (buffer-string)))))

;; What lsp-mode answers to the configuration pull, and how often the
;; diagnostics came: the second time is the server's answer to that answer.
(defvar vornelik-configuration-answers nil)
(advice-add 'lsp--build-workspace-configuration-response :filter-return
            (lambda (answer) (push answer vornelik-configuration-answers) answer))
(defvar vornelik-publications 0)
(advice-add 'lsp--on-diagnostics :after (lambda (&rest _) (cl-incf vornelik-publications)))

(defconst vornelik-original "x = \"Привет\" -- comment\ny = 'ok'\n")

(defun vornelik-main ()
  (make-directory vornelik-work t)
  (let ((file (expand-file-name "quest.lua" vornelik-work)))
    (vornelik-write file vornelik-original)
    (let ((coding-system-for-read 'utf-8-unix)) (find-file file))
    (vornelik-lua-mode)
    (lsp-workspace-folders-add vornelik-work)
    (lsp)
    (vornelik-check (vornelik-wait (lambda () (and (lsp-workspaces)
                                                   (eq (lsp--workspace-status (car (lsp-workspaces))) 'initialized))))
                    "lsp-mode manages the buffer")
    (vornelik-check (vornelik-wait (lambda () (>= vornelik-publications 2)))
                    "diagnostics published for the document, then again for the configuration"
                    vornelik-publications)
    (let ((answer (car vornelik-configuration-answers)))
      (vornelik-check (and (vectorp answer) (= (length answer) 1) (hash-table-p (aref answer 0))
                           (zerop (hash-table-count (aref answer 0))))
                      "lsp-mode answers the configuration pull with [{}]" answer))
    (let ((diagnostics (lsp--get-buffer-diagnostics)))
      (vornelik-check (and (= (length diagnostics) 1)
                           (equal (lsp:diagnostic-code? (car diagnostics)) "needs-escape"))
                      "one diagnostic, for the literal" diagnostics))

    ;; The fix-all over the whole buffer, by its kind.
    (let* ((actions (lsp-request "textDocument/codeAction"
                                 (list :textDocument (lsp--text-document-identifier)
                                       :range (lsp--region-to-range (point-min) (point-max))
                                       :context (list :diagnostics [] :only ["source.fixAll.vornelik"]))))
           (fix-all (seq-find (lambda (action) (equal (lsp:code-action-kind? action) "source.fixAll.vornelik"))
                              actions)))
      (vornelik-check fix-all "the server offers source.fixAll.vornelik" actions)
      (when fix-all (lsp-execute-code-action fix-all)))
    (vornelik-check (string-search "x = \"\\208\\159\\209\\128" (buffer-string))
                    "the fix-all writes the escapes of UTF-8 strings, as the initialization options asked"
                    (buffer-string))
    (vornelik-check (equal (buffer-string) (vornelik-filtered vornelik-original))
                    "the fix-all writes what --lua --strings utf-8 writes" (buffer-string))

    ;; lsp-mode gives the server half a second after exit before it kills it.
    (let* ((workspace (car (lsp-workspaces)))
           (process (lsp--workspace-proc workspace)))
      (vornelik-check (null (lsp-request "shutdown" nil)) "shutdown answered")
      (lsp-notify "exit" nil)
      (vornelik-check (vornelik-wait (lambda () (not (process-live-p process)))) "the server ends on exit")
      (vornelik-check (eql (process-exit-status process) 0) "with status 0 after shutdown"
                      (process-exit-status process)))))

(vornelik-run #'vornelik-main)
